#include "platform/linux/resident_memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace kalupa {
namespace {

// Font files as the font libraries map them: read-only and private, so
// dropping their pages loses nothing; they are the file's pages again at the
// next read.
bool IsFontFile(std::string_view path) {
    for (std::string_view extension : {".ttf", ".otf", ".ttc", ".otc", ".pfb", ".pfa"}) {
        if (path.size() > extension.size() &&
            path.substr(path.size() - extension.size()) == extension)
            return true;
    }
    return false;
}

void DropFontPages() {
    std::FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps) return;
    char line[4096];
    while (std::fgets(line, sizeof line, maps)) {
        std::uintptr_t start = 0;
        std::uintptr_t end = 0;
        char permissions[8] = {};
        int pathAt = 0;
        // "start-end perms offset dev inode path"
        if (std::sscanf(line, "%lx-%lx %7s %*s %*s %*s %n", &start, &end, permissions, &pathAt) < 3 || pathAt == 0)
            continue;
        std::string_view path(line + pathAt);
        while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.remove_suffix(1);
        if (std::strcmp(permissions, "r--p") != 0 || !IsFontFile(path)) continue;
        madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
    }
    std::fclose(maps);
}

}  // namespace

void ReleaseUnusedMemory() {
    malloc_trim(0);
    DropFontPages();
}

}  // namespace kalupa
