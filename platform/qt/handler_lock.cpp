/*
 * Makes Hold and Release harmless to repeat: held_ records whether the mutex is locked, and calls
 * from any other thread leave both untouched.
 */
#include "platform/qt/handler_lock.h"

namespace kalupa {

HandlerLock::HandlerLock() : userInterfaceThread_(std::this_thread::get_id()) { Hold(); }

HandlerLock::~HandlerLock() {
    if (OnUserInterfaceThread()) Release();
}

void HandlerLock::Hold() {
    if (held_ || !OnUserInterfaceThread()) return;
    mutex_.lock();
    held_ = true;
}

bool HandlerLock::Release() {
    if (!held_ || !OnUserInterfaceThread()) return false;
    held_ = false;
    mutex_.unlock();
    return true;
}

}  // namespace kalupa
