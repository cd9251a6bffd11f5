/*
 * Checks how the text of a meminfo file becomes a MemoryStatus with the percentage in use, the
 * total and the available memory in bytes. ParseMeminfo is tried on texts written into the rows,
 * covering rounding, fallbacks, size limits and malformed lines. MeminfoReader is then tried on
 * captured files, on a temporary file rewritten between reads, and on the running machine. In both
 * cases an empty optional is the answer when no usable figures are found.
 */
#include "platform/proc/meminfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "tests/support/temporary_folder.h"

namespace kalupa {
namespace {

// Being 64 bits wide, it makes the expected products 64-bit too: 67108864 * KiB is 68719476736,
// which 32 bits couldn't hold.
constexpr std::uint64_t KiB = 1024;

// When parsed is false the three figures aren't compared and stay 0. The name becomes part of the
// test's name, so it must be unique and made of letters, digits and underscores.
struct ParseRow {
    const char* name;
    std::string text;
    bool parsed;
    std::uint32_t load;
    std::uint64_t totalBytes;
    std::uint64_t availableBytes;
};

// GoogleTest finds this through the type's namespace and prints the row's name in its messages;
// without it the row would appear as raw bytes.
void PrintTo(const ParseRow& row, std::ostream* out) { *out << row.name; }

class ParseMeminfoTest : public ::testing::TestWithParam<ParseRow> {};

TEST_P(ParseMeminfoTest, GivesTheRecord) {
    const ParseRow& row = GetParam();
    const std::optional<MemoryStatus> status = ParseMeminfo(row.text);
    // Fatal, so a row that parsed against expectation, or failed to, isn't examined further.
    ASSERT_EQ(status.has_value(), row.parsed);
    // Reached with no value just when the row expects none, so there is nothing to dereference.
    if (!status) return;
    // The load is the share in use, rounded to the nearest whole number with halves going up. With
    // 4000 kB in total and 1500 kB available, 2500 / 4000 is 62.5 % and gives 63.
    EXPECT_EQ(status->dwMemoryLoad, row.load);
    EXPECT_EQ(status->dwTotalPhys, row.totalBytes);
    EXPECT_EQ(status->dwAvailPhys, row.availableBytes);
}

// Without a usable MemAvailable the sum of MemFree, Buffers and Cached takes its place: 100 + 100
// + 100 of 1000 kB gives a load of 70. A missing Buffers or Cached counts as 0, but without
// MemFree the text is refused. Available memory above the total gives a load of 0 and keeps the
// larger figure. The largest total accepted, 18014398509481983 kB, is 2^64 - 1024 bytes; one kB
// more would wrap to 0. At that size a percentage worked out as used * 100 in 64 bits would
// overflow.
INSTANTIATE_TEST_SUITE_P(
    Rows, ParseMeminfoTest,
    ::testing::Values(
        ParseRow{"Current",
                 "MemTotal:       16314852 kB\nMemFree:         2215440 kB\nMemAvailable:    9871224 kB\n"
                 "Buffers:          512344 kB\nCached:          7312512 kB\n",
                 true, 39, 16314852 * KiB, 9871224 * KiB},
        // MemAvailable wins over the old sum even when it is listed last.
        ParseRow{"AvailableAfterTheOthers",
                 "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 100 kB\nCached: 100 kB\nMemAvailable: 600 kB\n", true,
                 40, 1000 * KiB, 600 * KiB},
        ParseRow{"NoAvailableSumsFreeBuffersCached",
                 "MemTotal:        4000 kB\nMemFree:        1000 kB\nBuffers:         200 kB\nCached:          300 kB\n",
                 true, 63, 4000 * KiB, 1500 * KiB},
        ParseRow{"NoAvailableNoBuffers", "MemTotal: 4000 kB\nMemFree: 1000 kB\nCached: 1000 kB\n", true, 50,
                 4000 * KiB, 2000 * KiB},
        ParseRow{"NoAvailableNoFree", "MemTotal: 4000 kB\nBuffers: 200 kB\nCached: 300 kB\n", false, 0, 0, 0},
        // 50.5 % in use rounds up, 0.4 % rounds down, 0.5 % rounds up.
        ParseRow{"HalfRoundsUp", "MemTotal: 200 kB\nMemAvailable: 99 kB\n", true, 51, 200 * KiB, 99 * KiB},
        ParseRow{"BelowHalfRoundsDown", "MemTotal: 1000 kB\nMemAvailable: 996 kB\n", true, 0, 1000 * KiB, 996 * KiB},
        ParseRow{"SmallHalfRoundsUp", "MemTotal: 1000 kB\nMemAvailable: 995 kB\n", true, 1, 1000 * KiB, 995 * KiB},
        ParseRow{"NothingAvailable", "MemTotal: 1000 kB\nMemAvailable: 0 kB\n", true, 100, 1000 * KiB, 0},
        ParseRow{"AvailableAboveTotal", "MemTotal: 1000 kB\nMemAvailable: 1500 kB\n", true, 0, 1000 * KiB,
                 1500 * KiB},
        // 64 GiB and 2 TiB: byte counts far past 32 bits.
        ParseRow{"SixtyFourGiB", "MemTotal: 67108864 kB\nMemAvailable: 50331648 kB\n", true, 25,
                 68719476736ULL, 51539607552ULL},
        ParseRow{"TwoTiB", "MemTotal: 2147483648 kB\nMemAvailable: 1610612736 kB\n", true, 25,
                 2199023255552ULL, 1649267441664ULL},
        // Figures are read eight digits at a time: runs of eight, nine and
        // sixteen digits, the largest figure a byte count holds (seventeen),
        // and the characters either side of the digits within a run of eight.
        ParseRow{"EightDigits", "MemTotal:       12345678 kB\nMemAvailable:    2345678 kB\n", true, 81,
                 12345678 * KiB, 2345678 * KiB},
        ParseRow{"SixteenAndNineDigits", "MemTotal: 1234567890123456 kB\nMemAvailable: 123456789 kB\n", true, 100,
                 1234567890123456 * KiB, 123456789 * KiB},
        ParseRow{"LargestByteCount", "MemTotal: 18014398509481983 kB\nMemAvailable: 9007199254740991 kB\n", true, 50,
                 18014398509481983 * KiB, 9007199254740991 * KiB},
        ParseRow{"SlashAmongEightDigits", "MemTotal: 1234567/ kB\nMemAvailable: 250 kB\n", false, 0, 0, 0},
        ParseRow{"ColonAmongEightDigits", "MemTotal: 123:5678 kB\nMemAvailable: 250 kB\n", false, 0, 0, 0},
        ParseRow{"JunkAfterEightDigits", "MemTotal: 12345678x kB\nMemAvailable: 250 kB\n", false, 0, 0, 0},
        ParseRow{"TabsAmongTheSpaces", "MemTotal:\t  \t        1000 kB\nMemAvailable:\t250 kB\n", true, 75,
                 1000 * KiB, 250 * KiB},
        ParseRow{"CarriageReturns", "MemTotal: 1000 kB\r\nMemAvailable: 250 kB\r\n", true, 75, 1000 * KiB, 250 * KiB},
        ParseRow{"NoFinalNewline", "MemTotal: 1000 kB\nMemAvailable: 250 kB", true, 75, 1000 * KiB, 250 * KiB},
        ParseRow{"Empty", "", false, 0, 0, 0},
        ParseRow{"Garbage", "hello world\n\x01\x02\n::::\n", false, 0, 0, 0},
        ParseRow{"TotalNotANumber", "MemTotal: lots kB\nMemAvailable: 250 kB\n", false, 0, 0, 0},
        ParseRow{"TotalNegative", "MemTotal: -1000 kB\nMemAvailable: 250 kB\n", false, 0, 0, 0},
        ParseRow{"TotalZero", "MemTotal: 0 kB\nMemAvailable: 0 kB\n", false, 0, 0, 0},
        ParseRow{"TotalMissing", "MemFree: 1000 kB\nMemAvailable: 250 kB\n", false, 0, 0, 0},
        ParseRow{"TotalInOtherUnit", "MemTotal: 1000 MB\nMemAvailable: 250 kB\n", false, 0, 0, 0},
        ParseRow{"TotalWithTrailingJunk", "MemTotal: 1000x kB\nMemAvailable: 250 kB\n", false, 0, 0, 0},
        // More kB than a 64-bit byte count holds.
        ParseRow{"TotalBeyondByteCount", "MemTotal: 18014398509481984 kB\nMemAvailable: 250 kB\n", false, 0, 0, 0},
        ParseRow{"TotalBeyond64Bits", "MemTotal: 99999999999999999999999 kB\nMemAvailable: 250 kB\n", false, 0, 0,
                 0},
        ParseRow{"BadAvailableFallsBackToSum",
                 "MemTotal: 1000 kB\nMemFree: 100 kB\nMemAvailable: soon\nBuffers: 100 kB\nCached: 100 kB\n", true, 70,
                 1000 * KiB, 300 * KiB},
        // Keys are whole words: "MemTotalHigh" and "SwapCached" are not MemTotal and Cached.
        ParseRow{"SimilarKeys", "MemTotalHigh: 5 kB\nMemTotal: 1000 kB\nSwapCached: 900 kB\nMemFree: 100 kB\n", true,
                 90, 1000 * KiB, 100 * KiB}),
    [](const ::testing::TestParamInfo<ParseRow>& info) { return std::string(info.param.name); });

// The file's name also serves as the test's name, so a capture's name can't contain dots or
// dashes.
struct CaptureRow {
    const char* file;
    std::uint32_t load;
    std::uint64_t totalBytes;
    std::uint64_t availableBytes;
};

void PrintTo(const CaptureRow& row, std::ostream* out) { *out << row.file; }

class MeminfoCaptureTest : public ::testing::TestWithParam<CaptureRow> {};

// Goes through MeminfoReader and not straight to the parser, so opening and reading the file are
// covered as well.
TEST_P(MeminfoCaptureTest, ReaderGivesTheRecord) {
    const CaptureRow& row = GetParam();
    // KALUPA_PROC_FIXTURES has to be defined as a string literal by the build, since it is joined
    // to the next literal at compile time.
    MeminfoReader reader(std::string(KALUPA_PROC_FIXTURES "/meminfo/") + row.file);
    const std::optional<MemoryStatus> status = reader.Read();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->dwMemoryLoad, row.load);
    EXPECT_EQ(status->dwTotalPhys, row.totalBytes);
    EXPECT_EQ(status->dwAvailPhys, row.availableBytes);
}

// The second capture uses the fallback sum, 2031004 kB of 3881816. That leaves about 47.7 % in
// use, hence 48. In the first, about 39.5 % is in use but just under the half, so it rounds down
// to 39.
INSTANTIATE_TEST_SUITE_P(Captures, MeminfoCaptureTest,
                         ::testing::Values(
                             // A 6.1 kernel's full file.
                             CaptureRow{"desktop_6_1", 39, 16314852 * KiB, 9871224 * KiB},
                             // A 3.10 kernel without MemAvailable.
                             CaptureRow{"centos_3_10", 48, 3881816 * KiB, (201344 + 94212 + 1735448) * KiB}),
                         [](const ::testing::TestParamInfo<CaptureRow>& info) { return std::string(info.param.file); });

// GoogleTest makes a new fixture for each test, so no test sees a file left by another.
class MeminfoReaderTest : public ::testing::Test {
protected:
    // Rewrites the file in place, as the kernel's regenerated text does: the
    // reader's open descriptor sees the new text.
    void Write(const std::string& text) const { testing::WriteBytes(path_, text); }

    // Must stay declared before path_, whose initializer calls it; members are initialized in the
    // order of declaration.
    testing::TemporaryFolder folder_;
    std::string path_ = folder_.File("meminfo");
};

// One reader is kept through three versions of the file, since reusing it is the point: a new
// reader for each text would hide an offset or bytes left from the read before.
TEST_F(MeminfoReaderTest, EveryReadIsFresh) {
    Write("MemTotal:     4000000 kB\nMemFree:      100000 kB\nMemAvailable: 3000000 kB\n");
    // Made after the first Write, so the file exists by the time the reader is given its path.
    MeminfoReader reader(path_);
    std::optional<MemoryStatus> status = reader.Read();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->dwMemoryLoad, 25u);

    // A shorter text than before: a reader that kept its old offset or the
    // old bytes past the new end would misread it.
    Write("MemTotal: 4000 kB\nMemAvailable: 1000 kB\n");
    // The old text had 3000000 kB available of 4000000, a load of 25; the new one has 1000 of
    // 4000, a load of 75. The two differ in all three figures, so a stale value shows.
    status = reader.Read();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->dwMemoryLoad, 75u);
    EXPECT_EQ(status->dwTotalPhys, 4000 * KiB);
    EXPECT_EQ(status->dwAvailPhys, 1000 * KiB);

    // After two good reads, a text without figures must give no record and not the last one again.
    Write("garbage\n");
    EXPECT_FALSE(reader.Read());
}

// The wanted lines come first and filler follows, so a reader that takes in just the beginning of
// the file must still find them, and a text that is cut off in mid-line must not count as an
// error.
TEST_F(MeminfoReaderTest, FileLargerThanTheBufferStillGivesTheFirstLines) {
    std::string text = "MemTotal: 4000 kB\nMemFree: 100 kB\nMemAvailable: 2000 kB\n";
    // Stops once the text has reached 12288 bytes. The running number keeps the filler keys
    // distinct, and none of them is a key the parser looks for.
    for (int line = 0; text.size() < 3 * 4096; ++line) text += "Filler" + std::to_string(line) + ":  12345 kB\n";
    Write(text);
    MeminfoReader reader(path_);
    const std::optional<MemoryStatus> status = reader.Read();
    ASSERT_TRUE(status);
    // 2000 of 4000 kB are available. Using MemFree instead would give 98.
    EXPECT_EQ(status->dwMemoryLoad, 50u);
}

// The constructor has to accept a path that doesn't exist; the failure shows up as an empty result
// from Read. The suite is named differently from the fixture because GoogleTest doesn't let TEST
// and TEST_F share a suite name.
TEST(MeminfoReader, MissingFileGivesNoRecord) {
    MeminfoReader reader("/nonexistent/kalupa/meminfo");
    EXPECT_FALSE(reader.Read());
}

// The figures depend on the machine and the moment, so only relations that hold on any of them are
// checked. It needs a system where the reader's default file can be read.
TEST(MeminfoReader, RealFileIsSane) {
    MeminfoReader reader;
    const std::optional<MemoryStatus> status = reader.Read();
    ASSERT_TRUE(status);
    EXPECT_GT(status->dwTotalPhys, 0u);
    EXPECT_LE(status->dwAvailPhys, status->dwTotalPhys);
    EXPECT_LE(status->dwMemoryLoad, 100u);
}

}  // namespace
}  // namespace kalupa
