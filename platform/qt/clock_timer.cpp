/*
 * Runs a periodic event on its own thread, which sleeps to an absolute deadline on the monotonic
 * clock, then takes the handler lock for the event and its done callback. Stop raises a flag that
 * the loop tests before sleeping, on waking and again under the lock, then joins the thread.
 */
#include "platform/qt/clock_timer.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/hot.h"

namespace kalupa {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

std::int64_t Nanoseconds(const timespec& time) { return time.tv_sec * kNanosecondsPerSecond + time.tv_nsec; }

timespec FromNanoseconds(std::int64_t nanoseconds) {
    return {static_cast<time_t>(nanoseconds / kNanosecondsPerSecond),
            static_cast<long>(nanoseconds % kNanosecondsPerSecond)};
}

std::int64_t Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return Nanoseconds(now);
}

}  // namespace

// The thread starts here, so thread_ is declared last: Run finds the other members ready.
ClockTimer::ClockTimer(int intervalMilliseconds, HandlerLock& lock, std::function<bool()> live,
                       std::function<void()> done)
    : lock_(lock),
      live_(std::move(live)),
      done_(std::move(done)),
      intervalMilliseconds_(std::max(1, intervalMilliseconds)),
      thread_([this] { Run(); }) {}

ClockTimer::~ClockTimer() { Stop(); }

void ClockTimer::Stop() {
    stopping_ = true;
    // An event that stops its own timer cannot join itself; the loop ends at its next test of the
    // flag.
    if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return;
    // The thread may be waiting for the lock; it sees the stop once it has it.
    bool held = lock_.Release();
    thread_.join();
    if (held) lock_.Hold();
}

KALUPA_HOT void ClockTimer::Run() {
    std::int64_t due = Now();
    while (!stopping_) {
        const std::int64_t interval = std::int64_t{intervalMilliseconds_} * 1'000'000;
        due += interval;
        // Ticks missed while the lock was held elsewhere are dropped, not
        // made up in a burst.
        const std::int64_t now = Now();
        // At 50 ms, an event due at 100 that ends at 180 makes 150 late, so the next is due at
        // 230.
        if (due < now) due = now + interval;
        const timespec wake = FromNanoseconds(due);
        // The deadline is absolute, so resuming after a signal does not lengthen the wait.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
        }
        if (stopping_) break;
        std::lock_guard hold(lock_.Mutex());
        if (stopping_) break;
        if (!live_()) continue;
        if (OnTimer) OnTimer();
        done_();
    }
}

}  // namespace kalupa
