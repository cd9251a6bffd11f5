/*
 * Every screen signal restarts one zero-interval, single-shot timer, and only its timeout calls
 * changed_.
 */
#include "platform/qt/screen_watch.h"

#include <QGuiApplication>
#include <QScreen>

namespace kalupa {

ScreenWatch::ScreenWatch(std::function<void()> changed) : changed_(std::move(changed)) {
    settle_.setSingleShot(true);
    settle_.setInterval(0);
    connect(&settle_, &QTimer::timeout, this, [this] { changed_(); });
    auto* application = qGuiApp;
    connect(application, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        Watch(screen);
        settle_.start();
    });
    connect(application, &QGuiApplication::screenRemoved, this, [this] { settle_.start(); });
    connect(application, &QGuiApplication::primaryScreenChanged, this, [this] { settle_.start(); });
    // Screens already present bring no screenAdded signal, so they are watched from here.
    for (QScreen* screen : QGuiApplication::screens()) Watch(screen);
}

void ScreenWatch::Watch(QScreen* screen) {
    // Qt drops this connection when the screen is destroyed, so screenRemoved has nothing to undo.
    connect(screen, &QScreen::geometryChanged, this, [this] { settle_.start(); });
}

}  // namespace kalupa
