#pragma once

#include <string>

namespace kalupa {

// "Another copy is running" means a copy runs from the same program folder,
// which holds the one settings file, whatever the environment says. The lock
// is an flock on the folder itself: it needs no file of its own, so it works
// in a folder the user may only read, and the system drops it when the
// process dies, so a crash never blocks the next start.
class InstanceLock {
public:
    explicit InstanceLock(std::string programFolder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock on the first call. True when another process holds it.
    // A lock that cannot be taken for another reason (a folder that cannot be
    // opened, a file system without locks) counts as free: better two gauges
    // than none.
    bool HeldElsewhere();

private:
    std::string programFolder_;
    int fd_ = -1;
    bool checked_ = false;
    bool heldElsewhere_ = false;
};

}  // namespace kalupa
