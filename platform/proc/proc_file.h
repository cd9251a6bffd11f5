#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace kalupa {

// A /proc, sysfs or cgroup file kept open for the life of the reader. The
// kernel regenerates such files on every read from offset 0, so one pread at
// offset 0 gives a fresh reading without reopening or seeking.
class ProcFile {
public:
    explicit ProcFile(const std::string& path);
    ~ProcFile();
    ProcFile(ProcFile&& other) noexcept;
    ProcFile& operator=(ProcFile&& other) noexcept;
    ProcFile(const ProcFile&) = delete;
    ProcFile& operator=(const ProcFile&) = delete;

    bool IsOpen() const { return descriptor_ >= 0; }

    // Reads the file's current text into buffer. A text that fills the whole
    // buffer is cut after its last complete line, so a caller never parses a
    // number that was cut short. Empty when the file is closed or the read fails.
    std::string_view Read(std::span<char> buffer) const;

private:
    int descriptor_ = -1;
};

}  // namespace kalupa
