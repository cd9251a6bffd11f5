#include "platform/qt/qt_display.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include "platform/qt/qt_window.h"

namespace kalupa {

QtDisplay::QtDisplay(const XConnection& connection)
    : pointer_(connection), rootWidth_(connection.RootWidth()), rootHeight_(connection.RootHeight()) {}

std::int32_t QtDisplay::GetCursorPos(Point& position) {
    if (pointerSource_ && pointerSource_->Read(position)) return 1;
    if (!pointer_.Available()) {
        // The toolkit answers on its own thread only; a tick elsewhere goes without.
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) return 0;
        QPoint pointer = QCursor::pos();
        position = {pointer.x(), pointer.y()};
        return 1;
    }
    return pointer_.Read(position) ? 1 : 0;
}

std::int32_t QtDisplay::GetSystemMetrics(std::int32_t index) {
    if (!pointer_.Available()) {
        QScreen* screen = QGuiApplication::primaryScreen();
        QRect desktop = screen ? screen->virtualGeometry() : QRect();
        return index == SM_CXSCREEN ? desktop.width() : index == SM_CYSCREEN ? desktop.height() : 0;
    }
    if (index == SM_CXSCREEN) return rootWidth_;
    if (index == SM_CYSCREEN) return rootHeight_;
    return 0;
}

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
    widget.setAttribute(Qt::WA_ShowWithoutActivating, true);
    return 1;
}

std::int32_t QtDisplay::ReleaseCapture() {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    return 1;
}

std::int32_t QtDisplay::SendMessageA(WindowHandle window, std::uint32_t message, std::int32_t wParam,
                                          std::int32_t) {
    QtWindow* target = QtWindow::FromHandle(window);
    if (!target || message != WM_NCLBUTTONDOWN || wParam != HTCAPTION) return 0;
    target->BeginMove(QCursor::pos());
    return 0;
}

}  // namespace kalupa
