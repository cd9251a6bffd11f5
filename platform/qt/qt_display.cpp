/*
 * Answers Win32-style calls about the pointer, screen, monitors and mouse buttons, and a few
 * window requests. In the queries pointer_.Available() picks the side that answers: the X server
 * over the connection given at construction, or else Qt. The window calls make no such choice;
 * they act on Qt widgets, found from a handle through QtWindow::FromHandle where one is given.
 */
#include "platform/qt/qt_display.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include "platform/qt/qt_window.h"
#include "platform/x11/x_monitors.h"

namespace kalupa {
namespace {

// The toolkit answers on its own thread only; a tick elsewhere goes without.
bool OnToolkitThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

}  // namespace

QtDisplay::QtDisplay(const XConnection& connection)
    : connection_(connection),
      pointer_(connection),
      rootWidth_(connection.RootWidth()),
      rootHeight_(connection.RootHeight()) {}

// Asks pointerSource_ first, where there is one, then either the X pointer or Qt's cursor, never
// both. A return of 0 tells the caller that no position was read.
std::int32_t QtDisplay::GetCursorPos(Point& position) {
    if (pointerSource_ && pointerSource_->Read(position)) return 1;
    if (!pointer_.Available()) {
        if (!OnToolkitThread()) return 0;
        QPoint pointer = QCursor::pos();
        position = {pointer.x(), pointer.y()};
        return 1;
    }
    // A failed X read ends here as 0; Qt's cursor is no second choice.
    return pointer_.Read(position) ? 1 : 0;
}

std::int32_t QtDisplay::GetSystemMetrics(std::int32_t index) {
    if (!pointer_.Available()) {
        QScreen* screen = QGuiApplication::primaryScreen();
        // The virtual geometry spans the whole desktop, not one screen. Without a primary screen
        // the default rectangle gives a width and height of 0.
        QRect desktop = screen ? screen->virtualGeometry() : QRect();
        return index == SM_CXSCREEN ? desktop.width() : index == SM_CYSCREEN ? desktop.height() : 0;
    }
    if (index == SM_CXSCREEN) return rootWidth_;
    if (index == SM_CYSCREEN) return rootHeight_;
    return 0;
}

std::int32_t QtDisplay::EnumDisplayMonitors(std::vector<MonitorInfo>& monitors) {
    if (pointer_.Available()) return ReadMonitors(connection_.get(), connection_.Root(), monitors) ? 1 : 0;
    if (!OnToolkitThread()) return 0;
    // Cleared only after the thread check, so a refused call leaves the caller's list as it was.
    monitors.clear();
    for (QScreen* screen : QGuiApplication::screens()) {
        // Device pixels, as the pointer's position is given.
        const QRect area(screen->geometry().topLeft() * screen->devicePixelRatio(),
                         screen->geometry().size() * screen->devicePixelRatio());
        // The right and bottom edges are exclusive: a screen 1920 wide at left 0 and ratio 1 ends
        // at 1920, where QRect::right() would say 1919.
        monitors.push_back({{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()},
                            screen == QGuiApplication::primaryScreen() ? MONITORINFOF_PRIMARY : 0u});
    }
    return monitors.empty() ? 0 : 1;
}

std::int16_t QtDisplay::GetAsyncKeyState(std::int32_t key) {
    // Only the top bit of the 16 is set, Win32's mark for a key held down, so a pressed button
    // reads as a negative number.
    constexpr std::int16_t kDown = -0x8000;
    if (pointer_.Available()) {
        // A key other than these three mouse buttons gets an empty mask and reads as up.
        unsigned mask = key == VK_LBUTTON   ? XCB_BUTTON_MASK_1
                        : key == VK_MBUTTON ? XCB_BUTTON_MASK_2
                        : key == VK_RBUTTON ? XCB_BUTTON_MASK_3
                                            : 0;
        return mask != 0 && (pointer_.Buttons() & mask) ? kDown : 0;
    }
    if (!OnToolkitThread()) return 0;
    Qt::MouseButton button = key == VK_LBUTTON   ? Qt::LeftButton
                             : key == VK_MBUTTON ? Qt::MiddleButton
                             : key == VK_RBUTTON ? Qt::RightButton
                                                 : Qt::NoButton;
    return button != Qt::NoButton && (QGuiApplication::mouseButtons() & button) ? kDown : 0;
}

// Only HWND_TOPMOST is acted on; the position, size and flags are ignored. An unknown handle or
// another insertAfter returns 0 and changes nothing.
std::int32_t QtDisplay::SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t, std::int32_t,
                                          std::int32_t, std::int32_t, std::uint32_t) {
    QtWindow* target = QtWindow::FromHandle(window);
    if (!target || insertAfter != HWND_TOPMOST) return 0;
    QWidget& widget = target->Widget();
    // Changing a shown widget's flags would hide and re-map it, so a shown
    // window gets the state on its native window; neither moves nor activates it.
    if (widget.isVisible() && widget.windowHandle()) {
        widget.windowHandle()->setFlag(Qt::WindowStaysOnTopHint, true);
    } else {
        widget.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    // This counts when the widget is next shown: it then comes up without taking the activation.
    widget.setAttribute(Qt::WA_ShowWithoutActivating, true);
    return 1;
}

std::int32_t QtDisplay::ReleaseCapture() {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    return 1;
}

// Only a press on the caption does anything: it starts a window move from the pointer's present
// position. The result is 0 either way, so it does not tell whether a move began.
std::int32_t QtDisplay::SendMessageA(WindowHandle window, std::uint32_t message, std::int32_t wParam,
                                          std::int32_t) {
    QtWindow* target = QtWindow::FromHandle(window);
    if (!target || message != WM_NCLBUTTONDOWN || wParam != HTCAPTION) return 0;
    target->BeginMove(QCursor::pos());
    return 0;
}

}  // namespace kalupa
