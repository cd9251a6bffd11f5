#include "edge/mod_mouse.h"

#include "edge/screen_edges.h"
#include "platform/hot.h"

namespace kalupa {
namespace {

// The buttons' state may be a tick behind the press that the program has
// already seen (the display is asked a tick ahead), so the first tick after a
// press holds the check off whatever it reads.
constexpr int kTicksBeforeButtonsTell = 2;

}  // namespace

ModMouse::Hold::Hold(ModMouse& modMouse) : modMouse_(modMouse) {
    ++modMouse_.holds_;
    modMouse_.EdgeArmed = false;
}

ModMouse::Hold::~Hold() { --modMouse_.holds_; }

void ModMouse::TakeMonitors() {
    // A change of monitors may leave the pointer on an edge that it never
    // touched (a screen made smaller holds it at its new border): only a
    // later arrival counts.
    EdgeArmed = false;
    std::vector<MonitorInfo> monitors;
    Monitors.clear();
    if (display_.EnumDisplayMonitors(monitors) != 0) {
        for (const MonitorInfo& monitor : monitors) Monitors.push_back(monitor.rcMonitor);
    }
    // A display that cannot tell its monitors is one monitor of the screen's size.
    if (Monitors.empty())
        Monitors.push_back({0, 0, display_.GetSystemMetrics(SM_CXSCREEN), display_.GetSystemMetrics(SM_CYSCREEN)});
}

void ModMouse::PressOnGauge() {
    pressed_ = true;
    ticksSincePress_ = 0;
    EdgeArmed = false;
}

bool ModMouse::PressHeld() {
    if (!pressed_) return false;
    ++ticksSincePress_;
    bool down = display_.GetAsyncKeyState(VK_LBUTTON) < 0 || display_.GetAsyncKeyState(VK_RBUTTON) < 0 ||
                display_.GetAsyncKeyState(VK_MBUTTON) < 0;
    if (down || ticksSincePress_ < kTicksBeforeButtonsTell) return true;
    pressed_ = false;
    return false;
}

KALUPA_HOT void ModMouse::EdgeCheck() {
    display_.GetCursorPos(CursorPos);
    if (PressHeld() || holds_ > 0) {
        EdgeArmed = false;
        return;
    }
    if (AtScreenEdge(Monitors, CursorPos)) {
        ToggleGauge();
        return;
    }
    EdgeArmed = true;
}

void ModMouse::ToggleGauge() {
    if (!EdgeArmed) return;
    EdgeArmed = false;
    if (about_.IsOpen()) about_.Unload();
    if (gauge_.Visible()) {
        gauge_.Hide();
    } else {
        gauge_.Show();
        gauge_.SetFocus();
    }
}

}  // namespace kalupa
