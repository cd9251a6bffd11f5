#include "platform/qt/handler_lock_application.h"

#include <QAbstractEventDispatcher>

namespace kalupa {

HandlerLockApplication::HandlerLockApplication(int& argc, char** argv, HandlerLock& lock)
    : QApplication(argc, argv), lock_(lock) {
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { lock_.Release(); });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { lock_.Hold(); });
    }
}

bool HandlerLockApplication::notify(QObject* receiver, QEvent* event) {
    // Hold does nothing on other threads (the bus's, for one) and when held.
    lock_.Hold();
    return QApplication::notify(receiver, event);
}

}  // namespace kalupa
