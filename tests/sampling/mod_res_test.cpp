/*
 * Checks how Mod_Res turns the figures of a fake service into the texts of the gauge. The tables
 * set the fake's memory status or resource figures, build a Mod_Res on it and compare the strings.
 * Mod_Res reads the fake anew on each call, so a test may change the figures after building it.
 */
#include "sampling/mod_res.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/fake_services.h"

namespace kalupa {
namespace {

struct MemoryTextCase {
    std::uint64_t availableBytes;
    const char* expected;
};

void PrintTo(const MemoryTextCase& row, std::ostream* out) { *out << row.availableBytes << " bytes free"; }

class MemFreeTextTest : public ::testing::TestWithParam<MemoryTextCase> {};

TEST_P(MemFreeTextTest, WholeKilobytesGrouped) {
    testing::FakeServices services;
    // Only the free bytes are set, as the text depends on them and not on the load.
    services.memory.dwAvailPhys = GetParam().availableBytes;
    EXPECT_EQ(Mod_Res(services).GetMemFreeText(), GetParam().expected) << "bytes: " << GetParam().availableBytes;
}

// Bytes are divided by 1024 and rounded down: 2047 gives 1, and 4294967295 gives 4194303. "FULL"
// is for exactly zero bytes; 1 to 1023 bytes also round to zero kilobytes but leave the bare unit.
INSTANTIATE_TEST_SUITE_P(Table, MemFreeTextTest,
                         ::testing::Values(MemoryTextCase{0, "FULL"},
                                           // Under one kilobyte the picture writes no digit.
                                           MemoryTextCase{1, "KB"}, MemoryTextCase{1023, "KB"},
                                           MemoryTextCase{1024, "1KB"}, MemoryTextCase{2047, "1KB"},
                                           MemoryTextCase{1048576, "1,024KB"},
                                           MemoryTextCase{4294967295ULL, "4,194,303KB"},
                                           // Beyond what a 32-bit count could hold.
                                           MemoryTextCase{4294967296ULL, "4,194,304KB"},
                                           MemoryTextCase{17179869184ULL, "16,777,216KB"},
                                           MemoryTextCase{1099511627776ULL, "1,073,741,824KB"}));

struct LoadCase {
    std::uint32_t load;
    const char* expected;
};

void PrintTo(const LoadCase& row, std::ostream* out) { *out << "load " << row.load; }

class MemFreePercentTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(MemFreePercentTest, HundredMinusTheLoad) {
    testing::FakeServices services;
    services.memory.dwMemoryLoad = GetParam().load;
    EXPECT_EQ(Mod_Res(services).GetMemFreePercent(), GetParam().expected);
}

// A load above 100 is not clamped. The load is unsigned, so the subtraction has to be signed for
// 101 to give -1 and not a huge number.
INSTANTIATE_TEST_SUITE_P(Table, MemFreePercentTest,
                         ::testing::Values(LoadCase{0, "100"}, LoadCase{100, "0"}, LoadCase{43, "57"},
                                           LoadCase{101, "-1"}));

// The memory row never contradicts itself: memory used up is "FULL" at 0
// percent, and memory figures that cannot be had show as 100, the text "100%"
// beside the percent that fills the bar.
struct MemoryRowCase {
    const char* name;
    bool readable;
    // Given in the rows as load, total bytes and free bytes.
    MemoryStatus memory;
    const char* percent;
    const char* text;
};

void PrintTo(const MemoryRowCase& row, std::ostream* out) { *out << row.name; }

class MemoryRowTest : public ::testing::TestWithParam<MemoryRowCase> {};

TEST_P(MemoryRowTest, PercentAndTextAgree) {
    testing::FakeServices services;
    services.memoryReadable = GetParam().readable;
    services.memory = GetParam().memory;
    // One object answers both questions, as the row needs a percent and a text that fit together.
    Mod_Res samplers(services);
    EXPECT_EQ(samplers.GetMemFreePercent(), GetParam().percent);
    EXPECT_EQ(samplers.GetMemFreeText(), GetParam().text);
}

// In the last row 4 GiB are free, and 4294967296 / 1024 gives 4,194,304. The third row has the
// same figures as the first, so only the failed reading can make the difference.
INSTANTIATE_TEST_SUITE_P(
    Table, MemoryRowTest,
    ::testing::Values(MemoryRowCase{"used up", true, {100, 8ULL << 30, 0}, "0", "FULL"},
                      MemoryRowCase{"cannot be read", false, {}, "100", "100%"},
                      // A failed call may leave the record as it was given; its contents count for nothing.
                      MemoryRowCase{"cannot be read, record left full", false, {100, 8ULL << 30, 0}, "100", "100%"},
                      MemoryRowCase{"half free", true, {50, 8ULL << 30, 4ULL << 30}, "50", "4,194,304KB"}));

TEST(ResourceSamplers, AskForTheirKindAndPassTheResultThrough) {
    testing::FakeServices services;
    // In the order system, GDI, user. The three differ, so a mixed-up kind would show, and two lie
    // outside 0 to 100 to prove that nothing is clamped on the way.
    services.resources = {150, -3, 42};
    Mod_Res samplers(services);
    EXPECT_EQ(samplers.GetSysResource(), "150");
    EXPECT_EQ(samplers.GetGdiResource(), "-3");
    EXPECT_EQ(samplers.GetUserResource(), "42");
}

TEST(MemorySamplers, EachMakesAReadingOfItsOwnAndKeepsNothing) {
    testing::FakeServices services;
    services.memory = {30, 8ULL << 30, 5ULL << 30};
    Mod_Res samplers(services);
    // The results are dropped on purpose; only the number of readings matters here. The text is
    // asked for twice to show that a repeated call reads again.
    samplers.GetMemFreePercent();
    samplers.GetMemFreeText();
    samplers.GetMemFreeText();
    // GetMemFreePercent and GetMemFreeText each ask for the memory status.
    EXPECT_EQ(services.CallsOf<testing::GlobalMemoryStatusCall>().size(), 3u);
    // The load stays at 30, so "FULL" comes from the free bytes alone.
    services.memory.dwAvailPhys = 0;
    EXPECT_EQ(samplers.GetMemFreeText(), "FULL") << "a new reading on every call, nothing cached";
}

}  // namespace
}  // namespace kalupa
