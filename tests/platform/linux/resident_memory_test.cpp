#include "platform/linux/resident_memory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/temporary_folder.h"

namespace kalupa {
namespace {

constexpr std::size_t kPage = 4096;

// How many of the whole pages between two addresses are resident.
std::size_t ResidentPages(std::uintptr_t from, std::uintptr_t to) {
    from = (from + kPage - 1) / kPage * kPage;
    to = to / kPage * kPage;
    if (to <= from) return 0;
    std::vector<unsigned char> pages((to - from) / kPage);
    if (mincore(reinterpret_cast<void*>(from), to - from, pages.data()) != 0) return 0;
    return static_cast<std::size_t>(std::count_if(pages.begin(), pages.end(), [](unsigned char page) {
        return (page & 1) != 0;
    }));
}

struct MappingRow {
    const char* name;
    // Whether the mapping of the file is written to before it is made
    // read-only, as the loader does with a library's relocated tables.
    bool writtenFirst;
    // What reads back afterwards.
    char content;
};

void PrintTo(const MappingRow& row, std::ostream* out) { *out << row.name; }

class ReleaseUnusedMemoryMappings : public ::testing::TestWithParam<MappingRow> {};

// The pages of mapped files are the page cache's and shared; dropping them
// would only lower the resident figure, and they would fault back in.
TEST_P(ReleaseUnusedMemoryMappings, LeavesThePagesOfMappedFilesAsTheyAre) {
    const MappingRow& row = GetParam();
    constexpr std::size_t kSize = 16 * kPage;
    testing::TemporaryFolder folder;
    const std::string path = folder.File("pages");
    std::ofstream(path, std::ios::binary) << std::string(kSize, 'f');
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    void* mapping = mmap(nullptr, kSize, PROT_READ | (row.writtenFirst ? PROT_WRITE : 0), MAP_PRIVATE, file, 0);
    close(file);
    ASSERT_NE(mapping, MAP_FAILED);
    auto* bytes = static_cast<volatile char*>(mapping);
    for (std::size_t at = 0; at < kSize; at += kPage) {
        if (row.writtenFirst) bytes[at] = 'w';
        (void)bytes[at];
    }
    if (row.writtenFirst) {
        ASSERT_EQ(mprotect(mapping, kSize, PROT_READ), 0);
    }
    const auto start = reinterpret_cast<std::uintptr_t>(mapping);
    ASSERT_EQ(ResidentPages(start, start + kSize), kSize / kPage);

    ReleaseUnusedMemory();

    EXPECT_EQ(ResidentPages(start, start + kSize), kSize / kPage);
    for (std::size_t at = 0; at < kSize; at += kPage) ASSERT_EQ(bytes[at], row.content) << "at " << at;
    munmap(mapping, kSize);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReleaseUnusedMemoryMappings,
                         ::testing::Values(MappingRow{"ReadOnly", false, 'f'},
                                           MappingRow{"WrittenThenReadOnly", true, 'w'}));

// Heap memory that was freed but lies below memory still in use stays the
// process's own until it is given back, as a closed menu leaves it.
TEST(ReleaseUnusedMemory, GivesBackTheFreeHeapBelowMemoryInUse) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator holds freed blocks itself; the C library's heap is not in use";
#endif
    // Blocks below the size the allocator maps on their own, each written
    // to, and one more above them that stays.
    constexpr std::size_t kBlock = 16 * 1024;
    constexpr int kBlocks = 256;
    std::vector<char*> blocks;
    for (int i = 0; i < kBlocks; ++i) {
        blocks.push_back(static_cast<char*>(std::malloc(kBlock)));
        ASSERT_NE(blocks.back(), nullptr);
        std::memset(blocks.back(), 'h', kBlock);
    }
    char* const kept = static_cast<char*>(std::malloc(kBlock));
    ASSERT_NE(kept, nullptr);
    std::memset(kept, 'k', kBlock);
    const auto [lowest, highest] = std::minmax_element(blocks.begin(), blocks.end());
    const auto from = reinterpret_cast<std::uintptr_t>(*lowest);
    const auto to = reinterpret_cast<std::uintptr_t>(*highest) + kBlock;
    ASSERT_LT(to - from, 2 * kBlock * kBlocks) << "the blocks lie together";
    const std::size_t pages = ResidentPages(from, to);
    ASSERT_GE(pages, kBlock * kBlocks / kPage - 1);
    for (char* block : blocks) std::free(block);
    ASSERT_GE(ResidentPages(from, to), pages * 9 / 10) << "freeing alone keeps the pages";

    ReleaseUnusedMemory();

    EXPECT_LE(ResidentPages(from, to), pages / 10);
    EXPECT_EQ(kept[0], 'k');
    EXPECT_EQ(kept[kBlock - 1], 'k');
    std::free(kept);
}

// Writes to a quarter of a mebibyte of stack below the caller's frame, as a
// deep call does, and gives the lowest address it wrote to.
[[gnu::noinline]] std::uintptr_t GoDeep() {
    constexpr std::size_t kDepth = 256 * 1024;
    volatile char frame[kDepth];
    for (std::size_t at = 0; at < kDepth; at += kPage) frame[at] = 'd';
    return reinterpret_cast<std::uintptr_t>(&frame[0]);
}

// The main thread's stack keeps what a deep call touched until it is given
// back; the frames in use stay as they are.
TEST(ReleaseUnusedMemory, GivesBackTheMainStackBelowTheFramesInUse) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer may keep a frame on a stack of its own, with room around each variable";
#endif
    volatile char here[kPage];
    for (std::size_t at = 0; at < kPage; at += 64) here[at] = 'u';
    const std::uintptr_t deepest = GoDeep();
    const auto inUse = reinterpret_cast<std::uintptr_t>(&here[0]);
    // The part of the deep call's frame well below this test's frames.
    const std::uintptr_t from = deepest;
    const std::uintptr_t to = inUse - 128 * 1024;
    const std::size_t touched = ResidentPages(from, to);
    ASSERT_GE(touched, (to - from) / kPage - 1);

    ReleaseUnusedMemory();

    EXPECT_LE(ResidentPages(from, to), touched / 10);
    for (std::size_t at = 0; at < kPage; at += 64) EXPECT_EQ(here[at], 'u') << "at " << at;
}

}  // namespace
}  // namespace kalupa
