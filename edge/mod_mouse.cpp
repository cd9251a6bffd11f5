#include "edge/mod_mouse.h"

namespace kalupa {

void ModMouse::LoadStep() {
    // The screen's extent is taken once; a later change of resolution is not followed.
    ScreenRight = display_.GetSystemMetrics(SM_CXSCREEN) - 1;
    ScreenBottom = display_.GetSystemMetrics(SM_CYSCREEN) - 1;
}

void ModMouse::EdgeCheck() {
    display_.GetCursorPos(CursorPos);
    if (CursorPos.x == 0 || CursorPos.x == ScreenRight || CursorPos.y == 0 || CursorPos.y == ScreenBottom) {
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
