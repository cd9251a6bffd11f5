#include "platform/linux/instance_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

namespace kalupa {
namespace {

constexpr const char* kLockName = ".kalupa.lock";
// Copies that end and start at the same moment may remove and make the file
// between two steps of a start; each round begins again from the name.
constexpr int kRounds = 8;

enum class LockState { Taken, HeldByACopy, HeldByNoCopy, Released, Unavailable };

bool SameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

void CloseKeepingError(int descriptor) {
    int error = errno;
    ::close(descriptor);
    errno = error;
}

// Read and write for each class of users that may write the folder, once the
// file has the folder's owner and group: only root may give a file to another
// user, and anyone may give it a group they belong to. Where the file stays
// its maker's, its maker keeps read and write, being one who may write the
// folder, and a group that is not the folder's gets nothing.
void GiveToTheFoldersWriters(int file, const struct stat& folder) {
    if (::fchown(file, folder.st_uid, folder.st_gid) != 0 &&
        ::fchown(file, static_cast<uid_t>(-1), folder.st_gid) != 0) {
        // The maker's own group stays, and gets nothing below.
    }
    struct stat made {};
    if (::fstat(file, &made) != 0) return;
    mode_t mode = 0;
    if (made.st_uid != folder.st_uid || (folder.st_mode & S_IWUSR)) mode |= S_IRUSR | S_IWUSR;
    if (made.st_gid == folder.st_gid && (folder.st_mode & S_IWGRP)) mode |= S_IRGRP | S_IWGRP;
    if (folder.st_mode & S_IWOTH) mode |= S_IROTH | S_IWOTH;
    ::fchmod(file, mode);
}

// A write lock on the whole file, however long, held by the open file
// description: it needs the file open for writing, and no other descriptor of
// the process closing drops it. A read lock, which anyone who may read the
// file could take, keeps the write lock out but is no copy's.
LockState TakeWriteLock(int file) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(file, F_OFD_SETLK, &lock) == 0) return LockState::Taken;
    if (errno != EAGAIN && errno != EACCES) return LockState::Unavailable;
    struct flock holder {};
    holder.l_type = F_WRLCK;
    holder.l_whence = SEEK_SET;
    if (::fcntl(file, F_OFD_GETLK, &holder) != 0) return LockState::Unavailable;
    if (holder.l_type == F_UNLCK) return LockState::Released;
    return holder.l_type == F_WRLCK ? LockState::HeldByACopy : LockState::HeldByNoCopy;
}

// A new lock file, given to the folder's writers before it takes its name, so
// that no one finds it half made (nor a crash leaves it so); -1 with errno
// EEXIST when another copy named one first. Where the file system has no
// unnamed files (NFS, some FUSE file systems) or /proc is missing, the file is
// made under its name and given away at once.
int MakeLockFile(int folder, const struct stat& folderInfo) {
    int file = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (file >= 0) {
        GiveToTheFoldersWriters(file, folderInfo);
        std::string unnamed = "/proc/self/fd/" + std::to_string(file);
        if (::linkat(AT_FDCWD, unnamed.c_str(), folder, kLockName, AT_SYMLINK_FOLLOW) == 0) return file;
        CloseKeepingError(file);
        if (errno == EEXIST) return -1;
    }
    file = ::openat(folder, kLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file >= 0) GiveToTheFoldersWriters(file, folderInfo);
    return file;
}

}  // namespace

InstanceLock::InstanceLock(std::string programFolder) : programFolder_(std::move(programFolder)) {}

InstanceLock::~InstanceLock() {
    if (file_ >= 0) {
        // Removed while still held: a copy starting now finds this file locked,
        // or finds the name gone and makes a new one.
        struct stat held {}, named {};
        if (::fstat(file_, &held) == 0 && ::fstatat(folder_, kLockName, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(held, named))
            ::unlinkat(folder_, kLockName, 0);
        ::close(file_);
    }
    if (folder_ >= 0) ::close(folder_);
}

bool InstanceLock::HeldElsewhere() {
    if (checked_) return heldElsewhere_;
    checked_ = true;
    // O_PATH: a folder this user may pass through but not list is found too.
    folder_ = ::open(programFolder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) return false;
    for (int round = 0; round < kRounds; ++round) {
        Attempt attempt = TryOnce();
        if (attempt == Attempt::Again) continue;
        heldElsewhere_ = attempt == Attempt::HeldByACopy;
        break;
    }
    return heldElsewhere_;
}

InstanceLock::Attempt InstanceLock::TryOnce() {
    struct stat folderInfo {};
    if (::fstat(folder_, &folderInfo) != 0) return Attempt::Free;
    // O_NONBLOCK keeps a FIFO put in the file's place from holding the start.
    int file = ::openat(folder_, kLockName, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0 && errno == ENOENT) {
        file = MakeLockFile(folder_, folderInfo);
        if (file < 0) return errno == EEXIST ? Attempt::Again : Attempt::Free;
    }
    if (file < 0) return Attempt::Free;
    struct stat opened {};
    if (::fstat(file, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(file);
        return Attempt::Free;
    }
    switch (TakeWriteLock(file)) {
        case LockState::Taken: break;
        case LockState::HeldByACopy: ::close(file); return Attempt::HeldByACopy;
        case LockState::Released: ::close(file); return Attempt::Again;
        case LockState::HeldByNoCopy:
        case LockState::Unavailable: ::close(file); return Attempt::Free;
    }
    // The copy before may have ended and removed the file just before the lock
    // was taken: a lock on a file that has lost its name keeps no one out.
    struct stat named {};
    if (::fstatat(folder_, kLockName, &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(opened, named)) {
        ::close(file);
        return Attempt::Again;
    }
    file_ = file;
    return Attempt::Taken;
}

}  // namespace kalupa
