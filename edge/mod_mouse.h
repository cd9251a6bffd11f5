#pragma once

#include <cstdint>

#include "about/form2.h"
#include "platform/gauge_services.h"
#include "platform/window_toolkit.h"

namespace kalupa {

// Hides and shows the gauge when the pointer touches an edge of the screen:
// each arrival at an edge toggles it once, and the pointer has to be seen away
// from every edge before the next toggle.
class ModMouse {
public:
    ModMouse(DisplayServices& display, Window& gauge, Form2& about)
        : display_(display), gauge_(gauge), about_(about) {}

    // The last step of the gauge's Load: the screen's last pixel column and row.
    void LoadStep();
    // The last step of every refresh tick.
    void EdgeCheck();
    void ToggleGauge();

    Point CursorPos;
    std::int32_t ScreenRight = 0;
    std::int32_t ScreenBottom = 0;
    bool EdgeArmed = false;

private:
    DisplayServices& display_;
    Window& gauge_;
    Form2& about_;
};

}  // namespace kalupa
