#include "platform/qt/window_move.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QWidget>

#include "platform/x11/window_manager_move.h"

namespace kalupa {

void WindowMove::Begin(QPoint globalPointer, QPoint windowPosition) {
    state_ = State::Armed;
    // The pointer may be well past the press when the press is handled (a
    // busy machine, a quick drag); the pressed point is what stays under it.
    start_ = pressedAt_.value_or(globalPointer);
    offset_ = start_ - windowPosition;
}

void WindowMove::PointerMoved(QWidget& widget, QPoint globalPointer, bool leftButtonDown) {
    if (state_ == State::Armed) {
        if (!leftButtonDown) {
            state_ = State::None;
            return;
        }
        if ((globalPointer - start_).manhattanLength() < QGuiApplication::styleHints()->startDragDistance()) return;
        const QPoint pressed = start_ * widget.devicePixelRatioF();
        if (AskWindowManagerToMove(connection_, static_cast<unsigned>(widget.winId()), pressed.x(), pressed.y())) {
            state_ = State::None;
            return;
        }
        // The press's own grab brings every motion here until the button is
        // let go, and the X server ends it at the release itself. (A grab of
        // the program's own would last until the program had read the
        // release, and take a click meant for another window in between.)
        state_ = State::Following;
    }
    if (state_ == State::Following) widget.move(globalPointer - offset_);
}

}  // namespace kalupa
