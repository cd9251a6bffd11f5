/*
 * Reads the pointer, desktop size, monitors and mouse buttons from Qt's application-wide state and
 * keeps no answers between calls. Only the pointer has a source ahead of Qt, so its position may
 * still be had off the toolkit's thread. There the monitor list and the buttons give 0, which for
 * a button looks the same as not pressed.
 */
#include "platform/qt/qt_display_on_qt.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include "platform/hot.h"

namespace kalupa {
namespace {

// The toolkit answers on its own thread only; a tick elsewhere goes without.
bool OnToolkitThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

}  // namespace

KALUPA_HOT std::int32_t QtDisplayOnQt::GetCursorPos(Point& position) {
    if (pointerSource_.Read(position)) return 1;
    // Checked after the pointer source, which is asked on whichever thread calls.
    if (!OnToolkitThread()) return 0;
    QPoint pointer = QCursor::pos();
    position = {pointer.x(), pointer.y()};
    return 1;
}

std::int32_t QtDisplayOnQt::GetSystemMetrics(std::int32_t index) {
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect desktop = screen ? screen->virtualGeometry() : QRect();
    // An index other than these two gives 0.
    return index == SM_CXSCREEN ? desktop.width() : index == SM_CYSCREEN ? desktop.height() : 0;
}

std::int32_t QtDisplayOnQt::EnumDisplayMonitors(std::vector<MonitorInfo>& monitors) {
    if (!OnToolkitThread()) return 0;
    monitors.clear();
    for (QScreen* screen : QGuiApplication::screens()) {
        // Device pixels, as the pointer's position is given.
        const QRect area(screen->geometry().topLeft() * screen->devicePixelRatio(),
                         screen->geometry().size() * screen->devicePixelRatio());
        // At ratio 1.5 a 1920 by 1080 screen at the origin becomes 0, 0, 2880, 1620, with right
        // and bottom just past the last pixel.
        monitors.push_back({{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()},
                            screen == QGuiApplication::primaryScreen() ? MONITORINFOF_PRIMARY : 0u});
    }
    // No screens counts as failure, with the list left empty.
    return monitors.empty() ? 0 : 1;
}

std::int16_t QtDisplayOnQt::GetAsyncKeyState(std::int32_t key) {
    constexpr std::int16_t kDown = -0x8000;
    if (!OnToolkitThread()) return 0;
    Qt::MouseButton button = key == VK_LBUTTON   ? Qt::LeftButton
                             : key == VK_MBUTTON ? Qt::MiddleButton
                             : key == VK_RBUTTON ? Qt::RightButton
                                                 : Qt::NoButton;
    // NoButton is ruled out first, so an unmapped key reads as up.
    return button != Qt::NoButton && (QGuiApplication::mouseButtons() & button) ? kDown : 0;
}

}  // namespace kalupa
