#pragma once

#include <QApplication>

#include "platform/qt/handler_lock.h"

namespace kalupa {

// The application object, with the handler lock held for every event it
// delivers on the user-interface thread and let go while that thread sleeps
// waiting for events, in whichever event loop it waits (see HandlerLock).
class HandlerLockApplication final : public QApplication {
public:
    HandlerLockApplication(int& argc, char** argv, HandlerLock& lock);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    HandlerLock& lock_;
};

}  // namespace kalupa
