#pragma once

#include "platform/windows/windows_headers.h"

namespace kalupa {

// The calls of per-monitor DPI awareness, where the system has them (Windows
// 10 1607 and later); older systems scale by the one system-wide DPI.
UINT WindowDpi(HWND window);
UINT SystemDpi();
// The window rectangle around a client rectangle at a DPI.
RECT OuterRect(RECT client, DWORD style, DWORD exStyle, UINT dpi);

}  // namespace kalupa
