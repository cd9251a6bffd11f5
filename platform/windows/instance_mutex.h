#pragma once

#include <string>

namespace kalupa {

// "Another copy is running" means the same user runs the program from the
// same folder. The sign is a named mutex in the session's namespace, named
// after the folder; the system closes it with its last holder, so a crash
// never blocks the next start.
class InstanceMutex {
public:
    explicit InstanceMutex(std::string programFolder);
    ~InstanceMutex();
    InstanceMutex(const InstanceMutex&) = delete;
    InstanceMutex& operator=(const InstanceMutex&) = delete;

    // Creates the mutex on the first call. True when another process holds it.
    // A mutex that cannot be made at all counts as free: better two gauges
    // than none.
    bool HeldElsewhere();

    // The mutex of the folder. One folder has many paths (a symbolic link or
    // junction to it, a subst drive, a UNC path, its 8.3 short name), so the
    // name comes from what the file system says the folder is: the serial
    // number of its volume and its file identifier, "Local\kalupa-" and both
    // in hexadecimal. A folder that cannot be opened has no identity to ask
    // for; its name is then made from its path (FolderTextName).
    static std::wstring MutexName(const std::string& programFolder);

    // "Local\kalupa-" and a hash of the folder's path. Windows folders are the
    // same whatever the case of their letters or the kind of their separators,
    // so the hash is taken of the folder in capitals with "/" for "\" and no
    // separator at the end.
    static std::wstring FolderTextName(const std::string& programFolder);

private:
    std::string programFolder_;
    void* handle_ = nullptr;
    bool checked_ = false;
    bool heldElsewhere_ = false;
};

}  // namespace kalupa
