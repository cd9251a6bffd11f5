#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class QScreen;

namespace kalupa {

// Calls back when the monitors change: a screen comes or goes, the primary
// one changes, or a screen's size or place does. Qt tells one change in
// several signals (a monitor that goes may first be resized), so the call
// comes once they are all in, at the next turn of the event loop.
class ScreenWatch final : public QObject {
public:
    explicit ScreenWatch(std::function<void()> changed);

private:
    void Watch(QScreen* screen);

    std::function<void()> changed_;
    QTimer settle_;
};

}  // namespace kalupa
