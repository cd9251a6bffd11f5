#pragma once

#include <mutex>
#include <thread>

namespace kalupa {

// The one lock that keeps a tick on the clock thread and the program's event
// handlers from running at the same time, so that every handler sees the
// gauge as one thread would. The user-interface thread holds it whenever it
// runs and lets go only while it sleeps waiting for events, in the main loop
// or inside a modal step (a popup menu, a message box, the About box): ticks
// run then, as they would between two events, and at no other time.
class HandlerLock {
public:
    // Made on the user-interface thread, which holds the lock from then on.
    HandlerLock();
    ~HandlerLock();
    HandlerLock(const HandlerLock&) = delete;
    HandlerLock& operator=(const HandlerLock&) = delete;

    bool OnUserInterfaceThread() const { return std::this_thread::get_id() == userInterfaceThread_; }

    // On the user-interface thread: takes the lock unless it holds it
    // already. Called as it wakes and before each event is delivered.
    void Hold();
    // On the user-interface thread: lets go, as it is about to sleep. Gives
    // whether it was held, for a Hold to follow.
    bool Release();

    // The clock thread takes this around each tick.
    std::mutex& Mutex() { return mutex_; }

private:
    std::mutex mutex_;
    std::thread::id userInterfaceThread_;
    // Read and written by the user-interface thread only.
    bool held_ = false;
};

}  // namespace kalupa
