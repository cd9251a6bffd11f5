#pragma once

#include <memory>

#include "platform/gauge_services.h"
#include "platform/window_toolkit.h"

namespace kalupa {

// The About box: the program's title and version, a build note and OK.
// It is created each time it is shown and gone once unloaded.
class Form2 {
public:
    Form2(DisplayServices& display, WindowToolkit& toolkit);
    ~Form2();

    // Shows the box modally over owner; returns once it is unloaded.
    void Show(Window& owner);
    bool IsOpen() const { return window_ != nullptr && window_->Loaded(); }
    void Unload();

    // The open box's window, or null.
    Window* window() { return IsOpen() ? window_.get() : nullptr; }

private:
    void Load();

    DisplayServices& display_;
    WindowToolkit& toolkit_;
    std::unique_ptr<Window> window_;
    Label* Label1 = nullptr;
    Label* Label2 = nullptr;
    Button* Command1 = nullptr;
};

}  // namespace kalupa
