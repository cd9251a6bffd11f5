#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gauge_services.h"
#include "platform/proc/proc_file.h"

namespace kalupa {

// Fills status from the text of /proc/meminfo, whose lines read
// "MemTotal:       24680700 kB". Available memory is MemAvailable; kernels
// before 3.14 lack it, and there it is MemFree + Buffers + Cached (Buffers and
// Cached count as 0 when absent). The load is the rounded percent in use.
// nullopt when MemTotal is missing, 0 or not a number, or when no available
// figure can be had.
std::optional<MemoryStatus> ParseMeminfo(std::string_view text);

// Reads /proc/meminfo (or a capture of it, for tests) afresh on every call.
class MeminfoReader {
public:
    explicit MeminfoReader(std::string path = "/proc/meminfo");

    // nullopt when the file cannot be read or parsed.
    std::optional<MemoryStatus> Read();

private:
    ProcFile file_;
    // The lines the reading needs are the first five of the file; the rest of
    // a current kernel's 1.5 KB fits as well.
    std::array<char, 4096> buffer_{};
};

}  // namespace kalupa
