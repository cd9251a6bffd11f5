#include "platform/qt/window_surface.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <xcb/xcb.h>

#include "platform/qt/qt_label.h"
#include "platform/qt/window_move.h"
#include "platform/toolkit/text_under_pointer.h"
#include "platform/x11/window_manager.h"
#include "platform/x11/x_connection.h"

namespace kalupa {
namespace {

std::int16_t ButtonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton: return kButtonLeft;
        case Qt::RightButton: return kButtonRight;
        case Qt::MiddleButton: return kButtonMiddle;
        default: return 0;
    }
}
WindowPress PressOf(const QMouseEvent& event) {
    std::int16_t shift = 0;
    if (event.modifiers() & Qt::ShiftModifier) shift |= kShiftMask;
    if (event.modifiers() & Qt::ControlModifier) shift |= kCtrlMask;
    if (event.modifiers() & Qt::AltModifier) shift |= kAltMask;
    return {ButtonOf(event.button()), shift, event.position().x(), event.position().y()};
}

}  // namespace

WindowSurface::WindowSurface(SurfaceOwner& owner, WindowMove& move, const std::vector<std::unique_ptr<QtLabel>>& labels,
                             xcb_connection_t* connection, Qt::WindowFlags flags)
    : QWidget(nullptr, flags), owner_(owner), move_(move), labels_(labels), connection_(connection) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

bool WindowSurface::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Resize:
            // The size is the program's alone: one that the window manager
            // (fluxbox, icewm, i3 and fvwm resize on request whatever the
            // size hints say) or another program forced on it is undone.
            if (minimumSize() == maximumSize() && size() != minimumSize())
                QMetaObject::invokeMethod(this, [this] { owner_.UndoForcedSize(); }, Qt::QueuedConnection);
            owner_.FollowNativeWindow();
            break;
        case QEvent::Enter:
            owner_.PointerCameOver();
            break;
        case QEvent::WinIdChange:
        case QEvent::ScreenChangeInternal:
            owner_.FollowNativeWindow();
            break;
        case QEvent::WindowStateChange:
            // A window manager that minimises or maximises the window all the
            // same is undone at once.
            if (windowState() != Qt::WindowNoState) {
                const bool minimised = windowState() & Qt::WindowMinimized;
                QMetaObject::invokeMethod(
                    this,
                    [this, minimised] {
                        setWindowState(Qt::WindowNoState);
                        // fvwm shows a minimised window again when it is
                        // mapped, but keeps it hidden in its own state and
                        // gives it no keyboard back; a modal window, the
                        // About box, which holds every click of the gauge
                        // until it is closed, is asked to be made active.
                        if (minimised && isModal() && connection_)
                            AskToActivate(connection_, static_cast<unsigned>(winId()), XCB_CURRENT_TIME);
                    },
                    Qt::QueuedConnection);
            }
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

void WindowSurface::WatchNativeWindow() {
    QWindow* native = windowHandle();
    if (native == watchedWindow_) return;
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = native;
    if (native) native->installEventFilter(this);
}

bool WindowSurface::eventFilter(QObject* watched, QEvent* event) {
    // An expose shows the whole window again from the frame. (Where Qt
    // paints the window, its own copy would otherwise put back what ticks
    // wrote past it.)
    if (watched == watchedWindow_ && event->type() == QEvent::Expose) {
        update();
        if (watchedWindow_->isExposed()) owner_.AfterShown();
    }
    return false;
}

QPaintEngine* WindowSurface::paintEngine() const {
    // A window the program writes itself has nothing for Qt to paint with.
    return owner_.PaintsDirectly() ? nullptr : QWidget::paintEngine();
}

void WindowSurface::paintEvent(QPaintEvent* event) { owner_.Paint(event->region()); }

void WindowSurface::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) move_.Pressed(event->globalPosition().toPoint());
    // A click makes the window active. Where the window manager made it
    // active already as the pointer came over it, while it took no keyboard
    // (i3, which then gives it no keyboard, and does nothing at a request to
    // make active the window it holds active), and where none manages it
    // (fvwm's notifications), it takes the keyboard itself; elsewhere the
    // window manager is asked.
    if (connection_ && event->button() == Qt::LeftButton && !owner_.HasKeyboard()) {
        const auto window = static_cast<unsigned>(winId());
        const auto time = static_cast<unsigned>(event->timestamp());
        if (Managed(connection_, window) && ActiveWindow(connection_, RootOf(connection_, window)) != window) {
            AskToActivate(connection_, window, time);
        } else {
            TakeKeyboard(connection_, window, time);
        }
    }
    const QPoint position = event->position().toPoint();
    const WindowPress press = PressOf(*event);
    if (PressText(labels_, position.x(), position.y(), press)) return;
    owner_.MouseDown({press.button, press.shift, static_cast<float>(press.x), static_cast<float>(press.y)});
}

void WindowSurface::mouseMoveEvent(QMouseEvent* event) {
    move_.PointerMoved(*this, event->globalPosition().toPoint(), event->buttons() & Qt::LeftButton);
}

void WindowSurface::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) move_.Released();
}

void WindowSurface::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only the left button double-clicks; a second press of another button is a press.
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    const QPoint position = event->position().toPoint();
    if (!DoubleClickText(labels_, position.x(), position.y())) owner_.DoubleClicked();
}

void WindowSurface::closeEvent(QCloseEvent* event) {
    // The close box, or the window manager closing the window, unloads it;
    // the program ends with its last window.
    owner_.Closed();
    event->accept();
}

}  // namespace kalupa
