/*
 * Holds the Win32 button, timer and popup menu, with the scaling, filling and font helpers that
 * drawing code shares. Sizes are kept in logical pixels and turned into device pixels at the scale
 * in force. The timer splits its work between two threads: Wait posts ticks from its own, and
 * Deliver runs the handler when the window passes the message on.
 */
#include "platform/win32/win32_controls.h"

#include <mmsystem.h>

#include <algorithm>
#include <cmath>

#include "platform/windows/utf16_text.h"

namespace kalupa {
namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

int Scaled(int pixels, double scale) { return static_cast<int>(std::lround(pixels * scale)); }

}  // namespace

void Fill(HDC dc, const RECT& rect, Color color) {
    // The stock brush takes its colour from the device context, so there is no brush to create or
    // delete.
    SetDCBrushColor(dc, ColorOf(color));
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

RECT DeviceRect(const PixelRect& box, double scale) {
    // The edges are scaled, not the width and height, so boxes that touch still touch. At 1.25, a
    // box from 1 to 2 becomes 1 to 3, and its neighbour starting at 2 also starts at 3.
    return {Scaled(box.left, scale), Scaled(box.top, scale), Scaled(box.left + box.width, scale),
            Scaled(box.top + box.height, scale)};
}

ControlFont::ControlFont(const Font& font, double scale, int characterWidth) {
    // 9 points at scale 1.5 give 9 * 96 / 72 * 1.5 = 18 pixels. CreateFontW takes the negative
    // value as the height of the characters, without the internal leading.
    int height = static_cast<int>(std::lround(font.points * 96.0 / 72.0 * scale));
    handle_ = CreateFontW(-height, characterWidth, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                          Utf16FromUtf8(font.name).c_str());
}

ControlFont::~ControlFont() {
    if (handle_) DeleteObject(handle_);
}

Win32Button::Win32Button(HWND parent, const ButtonStyle& style, double scale) : style_(style) {
    // The dialog manager's Enter key presses the button with the command IDOK.
    button_ = CreateWindowExW(0, L"BUTTON", Utf16FromUtf8(style.caption).c_str(),
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), GetModuleHandleW(nullptr), nullptr);
    // The button is created with no size; this gives it its place and font.
    Rescale(scale);
}

void Win32Button::Rescale(double scale) {
    font_ = std::make_unique<ControlFont>(style_.font, scale);
    // Worked out from the unscaled style each time, so rounding does not add up over several
    // changes of scale.
    RECT box = DeviceRect(style_.box, scale);
    MoveWindow(button_, box.left, box.top, box.right - box.left, box.bottom - box.top, TRUE);
    SendMessageW(button_, WM_SETFONT, reinterpret_cast<WPARAM>(font_->Handle()), TRUE);
}

Win32Timer::Win32Timer(HWND window, int intervalMilliseconds) : window_(window), interval_(intervalMilliseconds) {
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (!timer_) {
        // Before Windows 10 1803 there are no high-resolution timers; the
        // system clock is made to tick every millisecond instead.
        timer_ = CreateWaitableTimerW(nullptr, FALSE, nullptr);
        raisedResolution_ = timeBeginPeriod(1) == TIMERR_NOERROR;
    }
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Arm();
    // Started last, because Wait uses both handles at once.
    waiter_ = std::thread([this] { Wait(); });
}

Win32Timer::~Win32Timer() {
    // The thread must have ended before the handles it waits on are closed.
    SetEvent(stop_);
    if (waiter_.joinable()) waiter_.join();
    CloseHandle(timer_);
    CloseHandle(stop_);
    if (raisedResolution_) timeEndPeriod(1);
}

void Win32Timer::Arm() {
    if (!timer_) return;
    if (!enabled_ || interval_ <= 0) {
        CancelWaitableTimer(timer_);
        return;
    }
    // A negative due time is relative, in units of 100 ns.
    LARGE_INTEGER due;
    // 16 ms becomes -160000. The first tick comes after one full interval, and the timer then
    // repeats by itself.
    due.QuadPart = -static_cast<LONGLONG>(interval_) * 10000;
    SetWaitableTimer(timer_, &due, interval_, nullptr, nullptr, FALSE);
}

void Win32Timer::Stop() {
    // This also makes Deliver drop a tick that is already in the message queue.
    enabled_ = false;
    Arm();
}

void Win32Timer::Wait() {
    HANDLE handles[2] = {stop_, timer_};
    // stop_ comes first because the lowest signalled index is the one returned, so it wins over a
    // tick due at the same time. A failed wait ends the loop too.
    while (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        if (!posted_.exchange(true)) {
            // If the post fails, no Deliver will clear the flag, so it is cleared here to let the
            // next period try again.
            if (!PostMessageW(window_, kTimerMessage, 0, reinterpret_cast<LPARAM>(this))) posted_ = false;
        }
    }
}

void Win32Timer::Deliver() {
    // Cleared before the handler runs, so a period that ends during a long OnTimer can still post
    // one tick.
    posted_ = false;
    if (enabled_ && OnTimer) OnTimer();
}

MenuItem& Win32Menu::AddItem(std::string_view caption) {
    // Each item is allocated on its own, so the returned reference stays valid as the vector
    // grows.
    items_.push_back(std::make_unique<Win32MenuItem>(caption));
    return *items_.back();
}

HMENU Win32Menu::Build() const {
    HMENU menu = CreatePopupMenu();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        std::string caption = items_[i]->Caption();
        if (caption == "-") {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            // Numbers start at 1 because 0 means that nothing was chosen. Separators use up a
            // number as well: in "Open", "-", "Quit", the last is 3.
            AppendMenuW(menu, MF_STRING, i + 1, Utf16FromUtf8(caption).c_str());
        }
    }
    return menu;
}

void Win32Menu::Popup(HWND window) {
    HMENU menu = Build();
    POINT pointer{};
    GetCursorPos(&pointer);
    // Without the foreground the menu would not close when the user clicks
    // elsewhere; the empty message after it lets the system see it closed.
    SetForegroundWindow(window);
    UINT command = static_cast<UINT>(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                      pointer.x, pointer.y, window, nullptr));
    PostMessageW(window, WM_NULL, 0, 0);
    DestroyMenu(menu);
    if (command == 0 || command > items_.size()) return;
    Win32MenuItem& item = *items_[command - 1];
    if (item.OnClick) item.OnClick();
}

}  // namespace kalupa
