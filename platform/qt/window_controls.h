#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>

namespace kalupa {

// What the display part may do to one of the toolkit's windows, handed over
// by the window as it is made and found again by its handle: the widget it is
// shown in, and the start of a move that follows the pointer.
struct WindowControls {
    QWidget* widget = nullptr;
    std::function<void(QPoint globalPointer)> beginMove;
};

}  // namespace kalupa
