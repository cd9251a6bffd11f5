#include "platform/linux/resident_memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace kalupa {
namespace {

// Left alone below the caller's frame: what the calls made from here (the
// C library's, the kernel's entry) may still use.
constexpr std::uintptr_t kStackMargin = 16 * 1024;

// The lowest address of the main thread's stack, as the kernel maps it; 0
// where it cannot be read.
std::uintptr_t MainStackStart() {
    std::FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps) return 0;
    char line[512];
    std::uintptr_t start = 0;
    while (std::fgets(line, sizeof line, maps)) {
        if (!std::strstr(line, "[stack]")) continue;
        unsigned long low = 0;
        if (std::sscanf(line, "%lx-", &low) == 1) start = low;
        break;
    }
    std::fclose(maps);
    return start;
}

}  // namespace

void ReleaseUnusedMemory() {
    // Free pages within the heap, not only at its end, go back to the system.
    malloc_trim(0);
    // The main thread's stack keeps every page its deepest call ever touched
    // (the start's font set-up, a menu's layout); those below the frames in
    // use now hold nothing and come back zeroed if a call goes that deep again.
    if (gettid() != getpid()) return;
    const std::uintptr_t start = MainStackStart();
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    if (start == 0 || here < start + kStackMargin + page) return;
    const std::uintptr_t end = (here - kStackMargin) / page * page;
    madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}

}  // namespace kalupa
