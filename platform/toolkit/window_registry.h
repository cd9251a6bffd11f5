#pragma once

#include <algorithm>
#include <vector>

namespace kalupa {

// The windows a toolkit has made and not yet destroyed, and whether the
// program has ended. OwnWindow is the toolkit's own window class (a Window),
// so that the toolkit reaches its windows' native side without a cast.
template <class OwnWindow>
class WindowRegistry {
public:
    void Register(OwnWindow* window) { windows_.push_back(window); }
    void Unregister(OwnWindow* window) { std::erase(windows_, window); }
    const std::vector<OwnWindow*>& Windows() const { return windows_; }

    bool AnyLoaded() const {
        return std::any_of(windows_.begin(), windows_.end(), [](const OwnWindow* window) { return window->Loaded(); });
    }

    // The program ends once: true the first time it is asked to, false after.
    bool MarkEnded() {
        if (ended_) return false;
        ended_ = true;
        return true;
    }
    bool Ended() const { return ended_; }

    // Unloads every window, raising its OnUnload. An unload may destroy
    // another window (a form closing the box it owns), which is then skipped.
    void UnloadAll() {
        const std::vector<OwnWindow*> open = windows_;
        for (OwnWindow* window : open)
            if (Registered(window)) window->Unload();
    }

    // Raises OnSessionSave of every loaded window.
    void SaveAll() {
        const std::vector<OwnWindow*> open = windows_;
        for (OwnWindow* window : open)
            if (Registered(window) && window->Loaded() && window->OnSessionSave) window->OnSessionSave();
    }

private:
    bool Registered(const OwnWindow* window) const {
        return std::find(windows_.begin(), windows_.end(), window) != windows_.end();
    }

    std::vector<OwnWindow*> windows_;
    bool ended_ = false;
};

}  // namespace kalupa
