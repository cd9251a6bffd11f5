// The display contract on Windows: the real calls, on windows of the Win32
// toolkit, the pointer and its buttons moved by the system's own input.
#include <cstdint>
#include <vector>

#include "platform/win32/win32_toolkit.h"
#include "platform/win32/win32_window.h"
#include "platform/windows/windows_display.h"
#include "platform/windows/windows_headers.h"
#include "tests/platform/display/display_contract.h"

namespace kalupa {
namespace {

Win32Toolkit& OwnToolkit() {
    // A toolkit of its own: the windows are this file's.
    static Win32Toolkit toolkit(ProgramFacts{});
    return toolkit;
}

struct WindowsSystem {
    static DisplayServices& Display() {
        static WindowsDisplay display;
        return display;
    }
    static WindowToolkit& Toolkit() { return OwnToolkit(); }
    // The display's pixels are the virtual screen's, from its top-left corner.
    static void PutPointer(Point position) {
        SetCursorPos(position.x + GetSystemMetrics(SM_XVIRTUALSCREEN), position.y + GetSystemMetrics(SM_YVIRTUALSCREEN));
    }
    static void HoldButton(std::int32_t key, bool down) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = key == VK_LBUTTON   ? (down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP)
                           : key == VK_RBUTTON ? (down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP)
                                               : (down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP);
        SendInput(1, &input, sizeof input);
    }
    static Rect Screen() { return {0, 0, GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)}; }
    static bool DivideScreen(const std::vector<MonitorInfo>&) { return false; }
    static void Settle() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    static Rect Placed(Window& window) {
        RECT rect{};
        GetWindowRect(static_cast<Win32Window&>(window).Hwnd(), &rect);
        const LONG left = GetSystemMetrics(SM_XVIRTUALSCREEN);
        const LONG top = GetSystemMetrics(SM_YVIRTUALSCREEN);
        return {rect.left - left, rect.top - top, rect.right - left, rect.bottom - top};
    }
    static bool Topmost(Window& window) {
        return (GetWindowLongPtrW(static_cast<Win32Window&>(window).Hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    }
};

}  // namespace

namespace testing {
INSTANTIATE_TYPED_TEST_SUITE_P(OnWindows, DisplayContract, WindowsSystem);
}  // namespace testing
}  // namespace kalupa
