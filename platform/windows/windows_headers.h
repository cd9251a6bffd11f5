#pragma once

// windows.h, read after the program's platform headers: it defines macros
// named like the constants of GaugeServices (SM_CXSCREEN, HWND_TOPMOST, ...),
// which would break their declarations if it came first. Past this point the
// names mean Windows' own values, which are the same numbers.
#include "platform/gauge_services.h"
#include "platform/window_toolkit.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// WindowToolkit has an operation of this name; windows.h makes it a macro
// for CreateWindowA or CreateWindowW.
#undef CreateWindow
