#include "platform/profile/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace kalupa {

namespace {

// A file about to be rewritten, as it was found.
struct FileToReplace {
    // The path that is replaced: the path itself, or the regular file a symbolic
    // link leads to, so that the link stays a link.
    std::string target;
    bool exists = false;
    std::string text;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
};

enum class ReadStatus { Read, Missing, Refused };

class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return descriptor_; }
    bool Valid() const { return descriptor_ >= 0; }
    // Close reports the last write error on some file systems (NFS), so a
    // rewrite checks it.
    bool Close() {
        if (descriptor_ < 0) return true;
        int result = ::close(descriptor_);
        descriptor_ = -1;
        return result == 0;
    }

private:
    int descriptor_;
};

// Reads the regular file at path; info is the state of the file read.
ReadStatus ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& text, struct stat& info) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it changes
    // nothing for a regular file.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.Valid()) return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Refused;
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return ReadStatus::Refused;
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxBytes) return ReadStatus::Refused;
    // The file may grow between fstat and read, so the read itself is bounded too.
    text.clear();
    text.reserve(static_cast<std::size_t>(info.st_size));
    std::array<char, 4096> chunk{};
    while (text.size() <= maxBytes) {
        std::size_t wanted = std::min(chunk.size(), maxBytes + 1 - text.size());
        ssize_t count = ::read(file.Get(), chunk.data(), wanted);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return ReadStatus::Refused;
        if (count == 0) break;
        text.append(chunk.data(), static_cast<std::size_t>(count));
    }
    if (text.size() > maxBytes) return ReadStatus::Refused;
    return ReadStatus::Read;
}

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name only has to differ from other writers' names: O_EXCL makes the
// creation itself safe, and a taken name is simply tried again.
std::string TemporaryName(const std::string& target) {
    static std::atomic<unsigned long long> counter{0};
    unsigned long long mixed = static_cast<unsigned long long>(
                                   std::chrono::steady_clock::now().time_since_epoch().count()) ^
                               (static_cast<unsigned long long>(::getpid()) << 32) ^ (counter++ * 0x9E3779B97F4A7C15ull);
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", mixed);
    std::string folder = FolderOf(target);
    return (folder == "/" ? std::string() : folder) + "/." + BaseOf(target) + "." + suffix;
}

bool WriteAll(int descriptor, std::string_view text) {
    while (!text.empty()) {
        ssize_t count = ::write(descriptor, text.data(), text.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

bool WriteNewFile(const FileToReplace& file, FileDescriptor& descriptor, std::string_view text) {
    if (file.exists) {
        // Only root can give a file away; for anyone else the owner is already theirs.
        if ((file.owner != ::geteuid() || file.group != ::getegid()) &&
            ::fchown(descriptor.Get(), file.owner, file.group) != 0 && ::geteuid() == 0)
            return false;
        if (::fchmod(descriptor.Get(), file.mode & 07777) != 0) return false;
    }
    return WriteAll(descriptor.Get(), text) && ::fsync(descriptor.Get()) == 0 && descriptor.Close();
}

void SyncFolder(const std::string& folder) {
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Valid()) ::fsync(directory.Get());
}

// What is at path, read for a rewrite; nullopt when a rewrite must not go ahead:
// the path is no regular file (or a link to none), cannot be read or holds more
// than maxBytes bytes. A missing file gives exists == false and an empty text.
std::optional<FileToReplace> ReadFileToReplace(const std::string& path, std::size_t maxBytes) {
    if (path.empty()) return std::nullopt;
    FileToReplace file;
    file.target = path;
    struct stat linkInfo {};
    bool isLink = ::lstat(path.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode);
    struct stat info {};
    switch (ReadRegularFile(path, maxBytes, file.text, info)) {
    case ReadStatus::Refused:
        return std::nullopt;
    case ReadStatus::Missing:
        // A link that leads nowhere is not a missing file: writing would replace the link.
        if (isLink) return std::nullopt;
        file.text.clear();
        return file;
    case ReadStatus::Read:
        break;
    }
    if (isLink) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
        file.target = resolved;
    }
    file.exists = true;
    file.mode = info.st_mode;
    file.owner = info.st_uid;
    file.group = info.st_gid;
    return file;
}

// Puts text in place of file.target in one step: a new file in the same folder,
// created exclusively, written, flushed to the disk and renamed over the target,
// with the old file's permissions and owner, or 0644 less the umask for a new
// one. False when any step fails; the target is then as it was and the new file
// is gone.
bool ReplaceFile(const FileToReplace& file, std::string_view text) {
    std::string temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        temporary = TemporaryName(file.target);
        descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (descriptor < 0 && errno != EEXIST) return false;
    }
    if (descriptor < 0) return false;
    FileDescriptor newFile(descriptor);
    if (!WriteNewFile(file, newFile, text) || ::rename(temporary.c_str(), file.target.c_str()) != 0) {
        newFile.Close();
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(FolderOf(file.target));
    return true;
}

}  // namespace

std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t maxBytes) {
    std::string text;
    struct stat info {};
    if (ReadRegularFile(path, maxBytes, text, info) != ReadStatus::Read) return std::nullopt;
    return text;
}

bool RewriteSmallFile(const std::string& path, std::size_t maxBytes,
                      const std::function<std::optional<std::string>(std::string_view)>& update) {
    std::optional<FileToReplace> file = ReadFileToReplace(path, maxBytes);
    if (!file) return false;
    std::optional<std::string> text = update(file->text);
    return text && ReplaceFile(*file, *text);
}

}  // namespace kalupa
