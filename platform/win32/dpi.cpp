/*
 * Finds the DPI of a window or the system and the outer rectangle for a client area. Newer user32
 * functions are looked up at run time, so the program still starts where they are missing; the DPI
 * then falls back from window to system to screen, and last to 96.
 */
#include "platform/win32/dpi.h"

namespace kalupa {
namespace {

template <typename Function>
Function UserFunction(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

UINT ScreenDpi() {
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

}  // namespace

UINT WindowDpi(HWND window) {
    static auto getDpiForWindow = UserFunction<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    UINT dpi = getDpiForWindow && window ? getDpiForWindow(window) : 0;
    return dpi > 0 ? dpi : SystemDpi();
}

UINT SystemDpi() {
    static auto getDpiForSystem = UserFunction<UINT(WINAPI*)()>("GetDpiForSystem");
    UINT dpi = getDpiForSystem ? getDpiForSystem() : 0;
    return dpi > 0 ? dpi : ScreenDpi();
}

RECT OuterRect(RECT client, DWORD style, DWORD exStyle, UINT dpi) {
    static auto adjustForDpi = UserFunction<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
    // The fallback takes no dpi, so its borders do not follow the one asked for.
    if (!adjustForDpi || !adjustForDpi(&client, style, FALSE, exStyle, dpi)) AdjustWindowRectEx(&client, style, FALSE, exStyle);
    return client;
}

}  // namespace kalupa
