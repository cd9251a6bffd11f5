#include "platform/linux/resident_memory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/temporary_folder.h"

namespace kalupa {

void PrintTo(const AddressRange& range, std::ostream* out) {
    *out << std::hex << range.start << "-" << range.end;
}

namespace {

TEST(CleanFileMappings, OnlyReadOnlyMappingsOfFilesWithNoPageOfTheirOwn) {
    const std::vector<AddressRange> clean = CleanFileMappings(KALUPA_LINUX_FIXTURES "/smaps/gauge");
    // The program's headers and code, a font, a font cache shared read-only
    // and the code of a library an upgrade replaced; not the library's
    // relocated tables (pages of their own), its data, its guard, the heap,
    // the stack, anonymous memory, a shared image the X server writes, nor
    // the kernel's pages.
    const std::vector<AddressRange> expected = {
        {0x55cb82f1e000, 0x55cb82f3c000}, {0x55cb82f3c000, 0x55cb82f7a000}, {0x7f8ac8000000, 0x7f8ac85f2000},
        {0x7f8ac8600000, 0x7f8ac864c000}, {0x7f8ac8800000, 0x7f8ac8890000},
    };
    EXPECT_EQ(clean, expected);
}

TEST(CleanFileMappings, NoneFromAFileThatCannotBeRead) {
    testing::TemporaryFolder folder;
    EXPECT_TRUE(CleanFileMappings(folder.File("missing")).empty());
}

// The pages of the mapping at `start` this process has resident, in KiB, as
// its smaps tells; -1 when it has no such mapping.
long ResidentKib(const void* start) {
    char address[32];
    std::snprintf(address, sizeof address, "%lx-", reinterpret_cast<unsigned long>(start));
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool found = false;
    while (std::getline(smaps, line)) {
        if (line.starts_with(address)) found = true;
        if (found && line.starts_with("Rss:")) return std::stol(line.substr(4));
    }
    return -1;
}

struct ReleaseRow {
    const char* name;
    // Whether the mapping of the file is written to before it is made
    // read-only, as the loader does with a library's relocated tables.
    bool writtenFirst;
    // What reads back afterwards, and whether the pages stay resident.
    char content;
    bool staysResident;
};

void PrintTo(const ReleaseRow& row, std::ostream* out) { *out << row.name; }

class ReleaseUnusedMemoryTest : public ::testing::TestWithParam<ReleaseRow> {};

TEST_P(ReleaseUnusedMemoryTest, DropsOnlyWhatTheFileGivesBack) {
    const ReleaseRow& row = GetParam();
    constexpr std::size_t kSize = 16 * 4096;
    testing::TemporaryFolder folder;
    const std::string path = folder.File("pages");
    std::ofstream(path, std::ios::binary) << std::string(kSize, 'f');
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    void* mapping = mmap(nullptr, kSize, PROT_READ | (row.writtenFirst ? PROT_WRITE : 0), MAP_PRIVATE, file, 0);
    close(file);
    ASSERT_NE(mapping, MAP_FAILED);
    auto* bytes = static_cast<volatile char*>(mapping);
    for (std::size_t at = 0; at < kSize; at += 4096) {
        if (row.writtenFirst) bytes[at] = 'w';
        (void)bytes[at];
    }
    if (row.writtenFirst) {
        ASSERT_EQ(mprotect(mapping, kSize, PROT_READ), 0);
    }
    ASSERT_EQ(ResidentKib(mapping), static_cast<long>(kSize / 1024));

    ReleaseUnusedMemory();

    if (row.staysResident) {
        EXPECT_EQ(ResidentKib(mapping), static_cast<long>(kSize / 1024));
    } else {
        EXPECT_EQ(ResidentKib(mapping), 0);
    }
    for (std::size_t at = 0; at < kSize; at += 4096) ASSERT_EQ(bytes[at], row.content) << "at " << at;
    munmap(mapping, kSize);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReleaseUnusedMemoryTest,
                         ::testing::Values(ReleaseRow{"ReadOnly", false, 'f', false},
                                           ReleaseRow{"WrittenThenReadOnly", true, 'w', true}));

}  // namespace
}  // namespace kalupa
