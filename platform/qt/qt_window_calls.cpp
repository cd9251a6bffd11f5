#include "platform/qt/qt_window_calls.h"

#include <QCursor>
#include <QWidget>
#include <QWindow>

namespace kalupa {

std::int32_t QtWindowCalls::SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t, std::int32_t,
                                         std::int32_t, std::int32_t, std::uint32_t) {
    const WindowControls* target = toolkit_.ControlsOf(window);
    if (!target || insertAfter != HWND_TOPMOST) return 0;
    QWidget& widget = *target->widget;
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

std::int32_t QtWindowCalls::ReleaseCapture() {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    return 1;
}

std::int32_t QtWindowCalls::SendMessageA(WindowHandle window, std::uint32_t message, std::int32_t wParam,
                                         std::int32_t) {
    const WindowControls* target = toolkit_.ControlsOf(window);
    if (!target || message != WM_NCLBUTTONDOWN || wParam != HTCAPTION) return 0;
    target->beginMove(QCursor::pos());
    return 0;
}

}  // namespace kalupa
