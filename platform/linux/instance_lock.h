#pragma once

#include <string>

namespace kalupa {

// "Another copy is running" means a copy runs from the same program folder,
// which holds the one settings file, started by someone who may write that
// folder, and so its settings, whatever the environment says.
//
// The lock is a write lock on a file in the folder, .kalupa.lock, which only
// those who may write the folder can open: whoever makes the file gives it to
// the folder's owner and group where the system lets them, with read and
// write for the classes of users that may write the folder and nothing for
// the others. A write lock needs a descriptor open for writing, so a user who
// may only read the folder can neither take the lock nor keep its owner's
// gauge from starting; such a user cannot save the settings either, so their
// copy is nobody's "other copy" and runs beside any other. The lock is an
// open file description's lock, which the system drops when the process
// dies, however it dies, and which does not depend on the path the folder is
// reached by (a link, a bind mount): a crash never blocks the next start. The
// file is made afresh when it is missing and removed by its holder at the end.
class InstanceLock {
public:
    explicit InstanceLock(std::string programFolder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock on the first call. True when another copy holds it. A
    // lock that cannot be taken for any other reason (a folder this user may
    // not write, a lock file they may not open, a file system without locks)
    // counts as free: better two gauges than none.
    bool HeldElsewhere();

private:
    enum class Attempt { Taken, HeldByACopy, Free, Again };
    Attempt TryOnce();

    std::string programFolder_;
    int folder_ = -1;
    int file_ = -1;
    bool checked_ = false;
    bool heldElsewhere_ = false;
};

}  // namespace kalupa
