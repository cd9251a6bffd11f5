/*
 * Holds one read-only descriptor from open to close; after a failed open or a move it is -1, and
 * reads give empty text.
 */
#include "platform/proc/proc_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/hot.h"

namespace kalupa {

ProcFile::ProcFile(const std::string& path) {
    do {
        descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (descriptor_ < 0 && errno == EINTR);
}

ProcFile::~ProcFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

ProcFile::ProcFile(ProcFile&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

ProcFile& ProcFile::operator=(ProcFile&& other) noexcept {
    // Without this test, self-assignment would close the descriptor and then keep its stale
    // number.
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

KALUPA_HOT std::string_view ProcFile::Read(std::span<char> buffer) const {
    if (descriptor_ < 0 || buffer.empty()) return {};
    ssize_t length;
    do {
        length = ::pread(descriptor_, buffer.data(), buffer.size(), 0);
    } while (length < 0 && errno == EINTR);
    if (length <= 0) return {};
    std::string_view text(buffer.data(), static_cast<std::size_t>(length));
    // A full buffer may hide more text, so only whole lines count: 8 bytes "12\n34567" give
    // "12\n", and with no line end at all nothing is returned.
    if (text.size() == buffer.size()) {
        const auto lastLineEnd = text.rfind('\n');
        text = lastLineEnd == std::string_view::npos ? std::string_view{} : text.substr(0, lastLineEnd + 1);
    }
    return text;
}

}  // namespace kalupa
