#include "platform/qt/qt_display_calls.h"

#include <xcb/xcb.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cstdlib>

#include "platform/qt/qt_toolkit.h"
#include "platform/qt/qt_window.h"

namespace kalupa {

QtDisplayCalls::QtDisplayCalls(QtToolkit& toolkit) : connection_(toolkit.XcbConnection()) {
    if (!connection_) return;
    int screenNumber = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screenNumber)) std::free(host);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; screens.rem > 0 && i < screenNumber; ++i) xcb_screen_next(&screens);
    if (screens.rem > 0) {
        root_ = screens.data->root;
        rootWidth_ = screens.data->width_in_pixels;
        rootHeight_ = screens.data->height_in_pixels;
    }
}

std::int32_t QtDisplayCalls::GetCursorPos(Point& position) {
    if (!connection_ || root_ == 0) {
        QPoint pointer = QCursor::pos();
        position = {pointer.x(), pointer.y()};
        return 1;
    }
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr);
    if (!reply) return 0;
    position = {reply->root_x, reply->root_y};
    std::free(reply);
    return 1;
}

std::int32_t QtDisplayCalls::GetSystemMetrics(std::int32_t index) {
    if (!connection_ || root_ == 0) {
        QScreen* screen = QGuiApplication::primaryScreen();
        QRect desktop = screen ? screen->virtualGeometry() : QRect();
        return index == SM_CXSCREEN ? desktop.width() : index == SM_CYSCREEN ? desktop.height() : 0;
    }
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
    if (!target || message != WM_NCLBUTTONDOWN || wParam != HTCAPTION) return 0;
    target->BeginMove(QCursor::pos());
    return 0;
}

}  // namespace kalupa
