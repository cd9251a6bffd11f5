/*
 * Tries once, without waiting, to lock the program folder and remembers the answer. The descriptor
 * stays open until destruction, because closing it gives up the lock.
 */
#include "platform/linux/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace kalupa {

InstanceLock::InstanceLock(std::string programFolder) : programFolder_(std::move(programFolder)) {}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) close(fd_);
}

bool InstanceLock::HeldElsewhere() {
    if (checked_) return heldElsewhere_;
    checked_ = true;
    // O_CLOEXEC keeps a program started from this one from inheriting the descriptor and holding
    // the lock after this process ends.
    fd_ = open(programFolder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return false;
    heldElsewhere_ = flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    return heldElsewhere_;
}

}  // namespace kalupa
