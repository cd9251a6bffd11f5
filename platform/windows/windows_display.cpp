/*
 * Forwards the display calls to Win32, shifting pointer and monitor positions so that they count
 * from the top-left corner of the virtual screen. Windows itself counts from the primary monitor,
 * so both shifts subtract the same origin, read afresh on each call, and the two kinds of position
 * can be compared.
 */
#include "platform/windows/windows_display.h"

#include "platform/windows/monitor_list.h"
#include "platform/windows/windows_headers.h"

namespace kalupa {

std::int32_t WindowsDisplay::GetCursorPos(Point& position) {
    POINT pointer{};
    if (!::GetCursorPos(&pointer)) return 0;
    // With a monitor 1920 pixels wide to the left of the primary one the origin is -1920, so a
    // pointer at -100 becomes 1820.
    position.x = pointer.x - ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    position.y = pointer.y - ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    return 1;
}

std::int32_t WindowsDisplay::GetSystemMetrics(std::int32_t index) {
    switch (index) {
        // Only the two size indexes are redirected to the virtual screen; other indexes reach
        // Windows unchanged.
        case SM_CXSCREEN: return ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
        case SM_CYSCREEN: return ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
        default: return ::GetSystemMetrics(index);
    }
}

std::int32_t WindowsDisplay::EnumDisplayMonitors(std::vector<MonitorInfo>& monitors) {
    monitors = ListMonitors();
    const std::int32_t left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    const std::int32_t top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    for (MonitorInfo& monitor : monitors) {
        Rect& area = monitor.rcMonitor;
        // All four edges move by the same origin, so the monitor keeps its size.
        area = {area.left - left, area.top - top, area.right - left, area.bottom - top};
    }
    return monitors.empty() ? 0 : 1;
}

std::int16_t WindowsDisplay::GetAsyncKeyState(std::int32_t key) { return ::GetAsyncKeyState(key); }

std::int32_t WindowsDisplay::SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x,
                                          std::int32_t y, std::int32_t cx, std::int32_t cy, std::uint32_t flags) {
    return ::SetWindowPos(reinterpret_cast<HWND>(window), reinterpret_cast<HWND>(insertAfter), x, y, cx, cy, flags);
}

std::int32_t WindowsDisplay::ReleaseCapture() { return ::ReleaseCapture(); }

std::int32_t WindowsDisplay::SendMessageA(WindowHandle window, std::uint32_t message, std::int32_t wParam,
                                          std::int32_t lParam) {
    // The casts sign-extend the 32-bit parameters on 64-bit Windows, and the result keeps only its
    // low 32 bits.
    return static_cast<std::int32_t>(::SendMessageA(reinterpret_cast<HWND>(window), message,
                                                    static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam)));
}

}  // namespace kalupa
