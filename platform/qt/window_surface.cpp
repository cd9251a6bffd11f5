#include "platform/qt/window_surface.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <xcb/xcb.h>

#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/qt/qt_window.h"
#include "platform/x11/window_manager.h"
#include "platform/x11/window_manager_move.h"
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
MouseEvent ToMouseEvent(const QMouseEvent& event, QPoint origin) {
    std::int16_t shift = 0;
    if (event.modifiers() & Qt::ShiftModifier) shift |= kShiftMask;
    if (event.modifiers() & Qt::ControlModifier) shift |= kCtrlMask;
    if (event.modifiers() & Qt::AltModifier) shift |= kAltMask;
    QPointF position = event.position() - QPointF(origin);
    return {ButtonOf(event.button()), shift, static_cast<float>(position.x()), static_cast<float>(position.y())};
}

}  // namespace

WindowSurface::WindowSurface(QtWindow& owner, Qt::WindowFlags flags) : QWidget(nullptr, flags), owner_(owner) {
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
                        xcb_connection_t* connection = owner_.toolkit_.XcbConnection();
                        if (minimised && isModal() && connection)
                            AskToActivate(connection, static_cast<unsigned>(winId()), XCB_CURRENT_TIME);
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
    return owner_.presenter_.PaintsDirectly() ? nullptr : QWidget::paintEngine();
}

void WindowSurface::paintEvent(QPaintEvent* event) { owner_.presenter_.Paint(event->region()); }

QtLabel* WindowSurface::LabelAt(QPoint position) const {
    // The text drawn last is the one on top.
    for (auto label = owner_.labels_.rbegin(); label != owner_.labels_.rend(); ++label) {
        if (ToQRect((*label)->Box()).contains(position)) return label->get();
    }
    return nullptr;
}

void WindowSurface::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) owner_.pressedAt_ = event->globalPosition().toPoint();
    // A click makes the window active. Where the window manager made it
    // active already as the pointer came over it, while it took no keyboard
    // (i3, which then gives it no keyboard, and does nothing at a request to
    // make active the window it holds active), and where none manages it
    // (fvwm's notifications), it takes the keyboard itself; elsewhere the
    // window manager is asked.
    if (xcb_connection_t* connection = owner_.toolkit_.XcbConnection();
        connection && event->button() == Qt::LeftButton && !owner_.toolkit_.HasKeyboard()) {
        const auto window = static_cast<unsigned>(winId());
        const auto time = static_cast<unsigned>(event->timestamp());
        if (Managed(connection, window) && ActiveWindow(connection, RootOf(connection, window)) != window) {
            AskToActivate(connection, window, time);
        } else {
            TakeKeyboard(connection, window, time);
        }
    }
    QPoint position = event->position().toPoint();
    if (QtLabel* label = LabelAt(position)) {
        QPoint origin(label->Box().left, label->Box().top);
        if (label->OnMouseDown) label->OnMouseDown(label->Index(), ToMouseEvent(*event, origin));
        return;
    }
    if (owner_.OnMouseDown) owner_.OnMouseDown(ToMouseEvent(*event, QPoint()));
}

void WindowSurface::mouseMoveEvent(QMouseEvent* event) {
    using MoveState = QtWindow::MoveState;
    QPoint global = event->globalPosition().toPoint();
    if (owner_.moveState_ == MoveState::Armed) {
        if (!(event->buttons() & Qt::LeftButton)) {
            owner_.moveState_ = MoveState::None;
            return;
        }
        if ((global - owner_.moveStart_).manhattanLength() < QGuiApplication::styleHints()->startDragDistance()) return;
        QPoint pressed = owner_.moveStart_ * devicePixelRatioF();
        if (AskWindowManagerToMove(owner_.toolkit_.XcbConnection(), static_cast<unsigned>(winId()), pressed.x(),
                                   pressed.y())) {
            owner_.moveState_ = MoveState::None;
            return;
        }
        // The press's own grab brings every motion here until the button is
        // let go, and the X server ends it at the release itself. (A grab of
        // the program's own would last until the program had read the
        // release, and take a click meant for another window in between.)
        owner_.moveState_ = MoveState::Following;
    }
    if (owner_.moveState_ == MoveState::Following) move(global - owner_.moveOffset_);
}

void WindowSurface::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    owner_.pressedAt_.reset();
    owner_.moveState_ = QtWindow::MoveState::None;
}

void WindowSurface::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only the left button double-clicks; a second press of another button is a press.
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    if (QtLabel* label = LabelAt(event->position().toPoint())) {
        if (label->OnDblClick) label->OnDblClick(label->Index());
        return;
    }
    if (owner_.OnDblClick) owner_.OnDblClick();
}

void WindowSurface::closeEvent(QCloseEvent* event) {
    // The close box, or the window manager closing the window, unloads it;
    // the program ends with its last window.
    owner_.Unload();
    event->accept();
    owner_.toolkit_.EndIfNoWindowIsLoaded();
}

}  // namespace kalupa
