#pragma once

#include <QPoint>
#include <optional>

class QWidget;
struct xcb_connection_t;

namespace kalupa {

// The drag that moves a window with the pointer while the left button stays
// down. Asked for by the press's handler, the move is armed and starts only
// once the pointer travels, which keeps a click, and a double-click, a
// click: the window manager then runs it, or, where no window manager takes
// it, the window follows the pointer itself until the button is let go.
class WindowMove {
public:
    // The connection asks the window manager to run the move; null without X.
    explicit WindowMove(xcb_connection_t* connection) : connection_(connection) {}

    // The left button went down on the window, at a place of the screen in logical pixels.
    void Pressed(QPoint globalPointer) { pressedAt_ = globalPointer; }
    // The left button was let go: the move, if any, is over.
    void Released() {
        pressedAt_.reset();
        state_ = State::None;
    }
    // A move asked for while the window is at windowPosition (logical pixels).
    void Begin(QPoint globalPointer, QPoint windowPosition);
    // The pointer travelled over the window's widget, with the left button
    // down or not: the move starts, goes on or ends.
    void PointerMoved(QWidget& widget, QPoint globalPointer, bool leftButtonDown);
    // Whether a move is armed or under way.
    bool Active() const { return state_ != State::None; }

private:
    enum class State { None, Armed, Following };

    xcb_connection_t* connection_;
    State state_ = State::None;
    QPoint start_;
    QPoint offset_;
    // Where the left button went down on the window, until it is let go: a
    // move the press's handler begins starts there, not where the pointer
    // is by the time the press is handled.
    std::optional<QPoint> pressedAt_;
};

}  // namespace kalupa
