#pragma once

#include <vector>

#include "about/form2.h"
#include "platform/gauge_services.h"
#include "platform/window_toolkit.h"

namespace kalupa {

// Hides and shows the gauge when the pointer touches an edge of the screen:
// each arrival at an edge toggles it once, and the pointer has to be seen away
// from every edge before the next toggle. A drag, the gauge's menu and its
// message boxes are never cut short: while they last nothing toggles.
class ModMouse {
public:
    ModMouse(DisplayServices& display, Window& gauge, Form2& about)
        : display_(display), gauge_(gauge), about_(about) {}

    // While a hold lives (the gauge's menu or a message box is open), the
    // edge check toggles nothing and keeps the toggle disarmed.
    class Hold {
    public:
        explicit Hold(ModMouse& modMouse);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        ModMouse& modMouse_;
    };

    // The last step of the gauge's Load, and again whenever the monitors
    // change: the monitors' rectangles, whose outer borders are the edges.
    // Disarms: the pointer has to arrive at one of the new edges.
    void TakeMonitors();
    // The last step of every refresh tick.
    void EdgeCheck();
    void ToggleGauge();
    // A mouse button went down on the gauge: until every button is up again
    // (the end of a drag), the edge check toggles nothing.
    void PressOnGauge();

    Point CursorPos;
    std::vector<Rect> Monitors;
    bool EdgeArmed = false;

private:
    // Whether a press on the gauge still holds the check off.
    bool PressHeld();

    DisplayServices& display_;
    Window& gauge_;
    Form2& about_;
    int holds_ = 0;
    bool pressed_ = false;
    int ticksSincePress_ = 0;
};

}  // namespace kalupa
