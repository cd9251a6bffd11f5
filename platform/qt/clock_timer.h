#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "platform/qt/handler_lock.h"
#include "platform/qt/stoppable_timer.h"
#include "platform/window_toolkit.h"

namespace kalupa {

// A timer whose events run on a thread of its own that sleeps on the clock
// until the next tick is due, so a tick costs one wake-up and its own work:
// no trip through the toolkit's event loop. Each event runs under the
// handler lock, so it never runs beside an event handler, and only while the
// user-interface thread waits for events (see HandlerLock).
class ClockTimer final : public StoppableTimer {
public:
    // live says, under the lock, whether the timer's window still takes
    // events; after each event, done runs under the same hold of the lock.
    ClockTimer(int intervalMilliseconds, HandlerLock& lock, std::function<bool()> live, std::function<void()> done);
    ~ClockTimer() override;

    // On the user-interface thread: no event after this returns. The thread
    // is waited for; the lock is let go meanwhile when it is held.
    void Stop() override;

private:
    void Run();

    HandlerLock& lock_;
    std::function<bool()> live_;
    std::function<void()> done_;
    const int intervalMilliseconds_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace kalupa
