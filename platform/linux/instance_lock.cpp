#include "platform/linux/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace kalupa {
namespace {

std::uint64_t Fnv1a(const std::string& text) {
    std::uint64_t hash = 1469598103934665603ULL;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    return hash;
}

}  // namespace

InstanceLock::InstanceLock(std::string programFolder, std::string runtimeFolder)
    : programFolder_(std::move(programFolder)), runtimeFolder_(std::move(runtimeFolder)) {}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) close(fd_);
}

std::string InstanceLock::LockPath(const std::string& programFolder, const std::string& runtimeFolder) {
    char name[40];
    std::snprintf(name, sizeof name, "kalupa-%016llx.lock", static_cast<unsigned long long>(Fnv1a(programFolder)));
    return runtimeFolder + "/" + name;
}

std::string InstanceLock::DefaultRuntimeFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') return runtime;
    // /tmp is shared: the folder must be ours and closed to others, or another
    // user could hold our lock for us.
    std::string folder = "/tmp/kalupa-" + std::to_string(getuid());
    mkdir(folder.c_str(), 0700);
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 0077) != 0) {
        return "";
    }
    return folder;
}

bool InstanceLock::HeldElsewhere() {
    if (checked_) return heldElsewhere_;
    checked_ = true;
    if (runtimeFolder_.empty()) return false;
    std::string path = LockPath(programFolder_, runtimeFolder_);
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return false;
    heldElsewhere_ = flock(fd_, LOCK_EX | LOCK_NB) != 0;
    return heldElsewhere_;
}

}  // namespace kalupa
