#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/windows/windows_headers.h"

namespace kalupa {

// The message a timer posts to its window at each period; lParam is the timer.
inline constexpr UINT kTimerMessage = WM_APP + 1;

// Window and control sizes in logical pixels stay within what GDI's 16-bit
// coordinates hold at any scale.
inline constexpr int kMaxLogicalSize = 16384;

// Colours are 0x00BBGGRR, as GDI takes them.
inline COLORREF ColorOf(Color color) { return static_cast<COLORREF>(color) & 0x00FFFFFF; }

// Fills rect with one colour.
void Fill(HDC dc, const RECT& rect, Color color);

// Scales a box in logical pixels to the device pixels of a window.
RECT DeviceRect(const PixelRect& box, double scale);

// A GDI font of a control at the window's scale: points at 96 dots per inch
// times the scale, so the layout is the same at every DPI. A character width
// other than 0 makes a narrower or wider cut of it.
class ControlFont {
public:
    ControlFont(const Font& font, double scale, int characterWidth = 0);
    ~ControlFont();
    ControlFont(const ControlFont&) = delete;
    ControlFont& operator=(const ControlFont&) = delete;
    HFONT Handle() const { return handle_; }

private:
    HFONT handle_;
};

class Win32Button final : public Button {
public:
    Win32Button(HWND parent, const ButtonStyle& style, double scale);
    void Rescale(double scale);
    HWND Handle() const { return button_; }

private:
    ButtonStyle style_;
    HWND button_;
    std::unique_ptr<ControlFont> font_;
};

// SetTimer only ticks with the system clock, every 15.6 ms unless some program
// asks for more. The period is kept by a high-resolution waitable timer that a
// thread of its own waits on; the thread only posts kTimerMessage to the
// window, so OnTimer runs on the user-interface thread, in the program's own
// message loop and in the system's (menus, message boxes, the move loop)
// alike. A tick not yet handled is not posted again, so a busy or blocked
// window never has a queue of them.
class Win32Timer final : public Timer {
public:
    Win32Timer(HWND window, int intervalMilliseconds);
    ~Win32Timer() override;
    // No tick after this.
    void Stop();
    // Runs OnTimer for a posted tick.
    void Deliver();

private:
    void Arm();
    void Wait();

    HWND window_;
    int interval_;
    bool enabled_ = true;
    bool raisedResolution_ = false;
    HANDLE timer_ = nullptr;
    HANDLE stop_ = nullptr;
    std::atomic<bool> posted_{false};
    std::thread waiter_;
};

class Win32MenuItem final : public MenuItem {
public:
    explicit Win32MenuItem(std::string_view caption) : caption_(caption) {}
    void SetCaption(std::string_view caption) override { caption_.assign(caption); }
    std::string Caption() const { return caption_; }

private:
    std::string caption_;
};

class Win32Menu final : public Menu {
public:
    explicit Win32Menu(std::string_view caption) : caption_(caption) {}
    MenuItem& AddItem(std::string_view caption) override;
    // A popup menu of the items as they read now: "-" a separator, "&" before
    // an access key, item i with the command i + 1. The caller destroys it.
    HMENU Build() const;
    // Shows the menu at the pointer, owned by window; runs the chosen item's
    // click after the menu has closed.
    void Popup(HWND window);

private:
    std::string caption_;
    std::vector<std::unique_ptr<Win32MenuItem>> items_;
};

}  // namespace kalupa
