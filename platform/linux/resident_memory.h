#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kalupa {

struct AddressRange {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    bool operator==(const AddressRange&) const = default;
};

// The mappings in a /proc/<pid>/smaps file whose resident pages are all the
// pages of a file, unchanged: read-only mappings of a file with no page of
// their own (the code and the tables of the program and its libraries, font
// files, caches). Dropping such a page loses nothing; it is the file's page
// again at the next read. Mappings that were written before they were made
// read-only (the libraries' relocated tables) hold pages of their own and are
// left out, as are writable and anonymous ones.
std::vector<AddressRange> CleanFileMappings(const std::string& smapsPath);

// Gives back what no drawing of now needs: the heap's free memory, returned to
// the system, and this process's pages of the files it maps (CleanFileMappings),
// most of which only the start read (the libraries' symbol tables and
// relocations, start-up code) or a passing window (a menu's code, the glyphs
// of its font and the font's own tables). Pages a later tick or drawing needs
// come back from the system's file cache by a page fault.
void ReleaseUnusedMemory();

}  // namespace kalupa
