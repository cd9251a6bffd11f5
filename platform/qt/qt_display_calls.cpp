/*
 * Serves the display calls over an xcb connection, with Qt's pointer and screen standing in when
 * there is none. The root window and its size are taken once at construction, so only the pointer
 * needs a question to the server. The window calls do not use the connection: they find the window
 * by its handle and work on its widget or start its move.
 */
#include "platform/qt/qt_display_calls.h"

#include <xcb/xcb.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cstdlib>

#include "platform/linux/x_connection.h"
#include "platform/qt/qt_window.h"

namespace kalupa {

QtDisplayCalls::QtDisplayCalls(const XConnection& connection)
    : connection_(connection.get()),
      root_(connection.Root()),
      rootWidth_(connection.RootWidth()),
      rootHeight_(connection.RootHeight()) {
    // A connection without a root window counts as none, which lets the pointer query and the
    // destructor test connection_ alone.
    if (root_ == 0) connection_ = nullptr;
}

QtDisplayCalls::~QtDisplayCalls() {
    // The connection is still used here, so it must outlive this object.
    if (connection_) pointer_.Discard(connection_);
}

std::int32_t QtDisplayCalls::GetCursorPos(Point& position) {
    if (!connection_) {
        QPoint pointer = QCursor::pos();
        position = {pointer.x(), pointer.y()};
        return 1;
    }
    auto* reply = static_cast<xcb_query_pointer_reply_t*>(
        pointer_.Ask(connection_, [this] { return xcb_query_pointer(connection_, root_).sequence; }));
    // One write a tick sends the pointer's question and every other one the tick queued.
    xcb_flush(connection_);
    // Tested after the flush, so what is queued goes out even when there is no reply; position is
    // then left untouched.
    if (!reply) return 0;
    position = {reply->root_x, reply->root_y};
    // xcb replies are allocated with malloc and belong to the caller.
    std::free(reply);
    return 1;
}

std::int32_t QtDisplayCalls::GetSystemMetrics(std::int32_t index) {
    if (!connection_ || root_ == 0) {
        QScreen* screen = QGuiApplication::primaryScreen();
        QRect desktop = screen ? screen->virtualGeometry() : QRect();
        return index == SM_CXSCREEN ? desktop.width() : index == SM_CYSCREEN ? desktop.height() : 0;
    }
    // Answered from the stored size, without a round trip to the server.
    if (index == SM_CXSCREEN) return rootWidth_;
    if (index == SM_CYSCREEN) return rootHeight_;
    return 0;
}

std::int32_t QtDisplayCalls::SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t, std::int32_t,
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
    widget.setAttribute(Qt::WA_ShowWithoutActivating, true);
    return 1;
}

std::int32_t QtDisplayCalls::ReleaseCapture() {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    return 1;
}

std::int32_t QtDisplayCalls::SendMessageA(WindowHandle window, std::uint32_t message, std::int32_t wParam,
                                          std::int32_t) {
    QtWindow* target = QtWindow::FromHandle(window);
    // Only a press on the caption starts a move; other messages are dropped with the same result
    // of 0.
    if (!target || message != WM_NCLBUTTONDOWN || wParam != HTCAPTION) return 0;
    target->BeginMove(QCursor::pos());
    return 0;
}

}  // namespace kalupa
