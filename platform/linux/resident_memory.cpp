#include "platform/linux/resident_memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstring>

namespace kalupa {
namespace {

// A mapping's first line: "start-end perms offset dev inode path"; the
// lines of its figures ("Rss:    4 kB") follow it.
bool ReadMappingLine(const char* line, AddressRange& range, bool& readOnlyFile) {
    unsigned long start = 0;
    unsigned long end = 0;
    char permissions[8] = {};
    int pathAt = 0;
    if (std::sscanf(line, "%lx-%lx %7s %*s %*s %*s %n", &start, &end, permissions, &pathAt) != 3 || pathAt == 0)
        return false;
    range = {start, end};
    readOnlyFile = permissions[0] == 'r' && permissions[1] == '-' && line[pathAt] == '/';
    return true;
}

}  // namespace

std::vector<AddressRange> CleanFileMappings(const std::string& smapsPath) {
    std::vector<AddressRange> clean;
    std::FILE* smaps = std::fopen(smapsPath.c_str(), "re");
    if (!smaps) return clean;
    char line[4096];
    AddressRange range;
    bool readOnlyFile = false;
    while (std::fgets(line, sizeof line, smaps)) {
        // A path longer than the line is read in pieces; only a line's first
        // piece can start a mapping or a figure.
        bool wholeLine = std::strchr(line, '\n') != nullptr;
        unsigned long anonymous = 0;
        if (!ReadMappingLine(line, range, readOnlyFile) && readOnlyFile &&
            std::sscanf(line, "Anonymous: %lu", &anonymous) == 1) {
            if (anonymous == 0) clean.push_back(range);
            readOnlyFile = false;
        }
        while (!wholeLine && std::fgets(line, sizeof line, smaps)) wholeLine = std::strchr(line, '\n') != nullptr;
    }
    std::fclose(smaps);
    return clean;
}

void ReleaseUnusedMemory() {
    malloc_trim(0);
    for (const AddressRange& range : CleanFileMappings("/proc/self/smaps"))
        madvise(reinterpret_cast<void*>(range.start), range.end - range.start, MADV_DONTNEED);
}

}  // namespace kalupa
