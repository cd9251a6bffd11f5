/*
 * Checks a path, opens it, checks the opened file again, and feeds its bytes to ReadPictureBytes
 * through a callback.
 */
#include "platform/linux/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kalupa {

std::optional<PictureBytes> ReadPictureFile(const std::string& path) {
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return std::nullopt;
    // O_NONBLOCK: if a FIFO took the name since, opening it does not wait for a writer.
    int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0) return std::nullopt;
    struct stat opened {};
    std::optional<PictureBytes> picture;
    // The name may point to another file since stat, so type and size are taken from the
    // descriptor actually read.
    if (::fstat(file, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_size >= 0) {
        picture = ReadPictureBytes(static_cast<std::uint64_t>(opened.st_size), [file](char* data, std::size_t count) {
            ssize_t read;
            // A signal can interrupt read before any byte arrives; that is retried, while other
            // errors reach ReadPictureBytes as -1.
            do {
                read = ::read(file, data, count);
            } while (read < 0 && errno == EINTR);
            return static_cast<std::int64_t>(read);
        });
    }
    ::close(file);
    return picture;
}

}  // namespace kalupa
