#pragma once

#include <string>

namespace kalupa {

// "Another copy is running" means the same user runs the program from the
// same folder. The lock is an flock on a file in the user's runtime folder,
// named after the program folder; the system drops it when the process dies,
// so a crash never blocks the next start.
class InstanceLock {
public:
    // runtimeFolder is where the lock file lives: $XDG_RUNTIME_DIR, or a
    // private folder under /tmp where that is not set.
    InstanceLock(std::string programFolder, std::string runtimeFolder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock on the first call. True when another process holds it.
    // A lock that cannot be taken at all (no usable folder) counts as free:
    // better two gauges than none.
    bool HeldElsewhere();

    // The lock file's path for a program folder.
    static std::string LockPath(const std::string& programFolder, const std::string& runtimeFolder);
    // $XDG_RUNTIME_DIR, else /tmp/kalupa-<uid> made private to the user.
    static std::string DefaultRuntimeFolder();

private:
    std::string programFolder_;
    std::string runtimeFolder_;
    int fd_ = -1;
    bool checked_ = false;
    bool heldElsewhere_ = false;
};

}  // namespace kalupa
