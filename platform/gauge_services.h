#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kalupa {

// An opaque reference to a toolkit window, handed from WindowToolkit to the
// operating-system calls that act on a window.
struct NativeWindow;
using WindowHandle = NativeWindow*;

// Resource kinds asked of MyGetFreeSystemResources32.
inline constexpr std::int32_t kResourceSystem = 0;
inline constexpr std::int32_t kResourceGdi = 1;
inline constexpr std::int32_t kResourceUser = 2;

// The memory record the gauge reads. The free byte count is 64 bits wide: a
// 32-bit field would be wrong on every machine with more than 4 GiB.
struct MemoryStatus {
    std::uint32_t dwMemoryLoad = 0;   // percent of physical memory in use, 0 to 100
    std::uint64_t dwTotalPhys = 0;    // bytes of physical memory
    std::uint64_t dwAvailPhys = 0;    // bytes of physical memory still available
};

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

inline constexpr std::int32_t SM_CXSCREEN = 0;
inline constexpr std::int32_t SM_CYSCREEN = 1;

// A rectangle of pixels: left and top lie on it, right and bottom just past it.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const Rect&) const = default;
};

inline constexpr std::uint32_t MONITORINFOF_PRIMARY = 1;

// A monitor: its rectangle in the pixels GetCursorPos gives, and whether it
// is the primary one.
struct MonitorInfo {
    Rect rcMonitor;
    std::uint32_t dwFlags = 0;
    bool operator==(const MonitorInfo&) const = default;
};

// The mouse buttons as keys of GetAsyncKeyState.
inline constexpr std::int32_t VK_LBUTTON = 1;
inline constexpr std::int32_t VK_RBUTTON = 2;
inline constexpr std::int32_t VK_MBUTTON = 4;

// The insert-after value that keeps a window above all others.
inline const WindowHandle HWND_TOPMOST = reinterpret_cast<WindowHandle>(static_cast<std::intptr_t>(-1));
inline constexpr std::uint32_t SWP_NOSIZE = 0x1;
inline constexpr std::uint32_t SWP_NOMOVE = 0x2;
inline constexpr std::uint32_t SWP_NOACTIVATE = 0x10;

inline constexpr std::uint32_t WM_NCLBUTTONDOWN = 0xA1;
inline constexpr std::int32_t HTCAPTION = 2;

inline constexpr std::uint32_t EWX_LOGOFF = 0;
inline constexpr std::uint32_t EWX_SHUTDOWN = 1;

// The operating system as the gauge sees it, one part per concern. Each part
// has one operation per call the program makes, under the name it has on the
// desktop system the gauge was first written for. Texts are UTF-8 here; an
// implementation converts to the system's character set where its files or
// calls need it.

// The free share of the resource heaps, and the memory.
class ResourceServices {
public:
    virtual ~ResourceServices() = default;
    // Percent of the resource kind still free, 0 to 100.
    virtual std::int32_t MyGetFreeSystemResources32(std::int32_t kind) = 0;
    // Fills status and returns nonzero; returns 0 and leaves status as it was
    // when the memory figures cannot be had.
    virtual std::int32_t GlobalMemoryStatus(MemoryStatus& status) = 0;
};

// The settings and colour-scheme files.
class ProfileServices {
public:
    virtual ~ProfileServices() = default;
    // Reads a value of at most size - 1 bytes; a missing file, section or key
    // gives defaultValue.
    virtual std::string GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                                 std::string_view defaultValue, std::uint32_t size,
                                                 const std::string& path) = 0;
    // Nonzero on success; on failure the file is left as it was.
    virtual std::int32_t WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                                    std::string_view value, const std::string& path) = 0;
};

// The pointer, the screen, window stacking and window moves: the calls that
// the window toolkit's display connection answers.
class DisplayServices {
public:
    virtual ~DisplayServices() = default;
    // A reading may give where the pointer was at the reading before: the X
    // display answers each with the server's answer to the question it put
    // at the one before, so that no tick waits for the server.
    virtual std::int32_t GetCursorPos(Point& position) = 0;
    virtual std::int32_t GetSystemMetrics(std::int32_t index) = 0;
    // Fills monitors with every monitor of the screen and returns nonzero;
    // 0 when the display cannot say.
    virtual std::int32_t EnumDisplayMonitors(std::vector<MonitorInfo>& monitors) = 0;
    // Negative while the key, here a mouse button, is held down. The buttons
    // are no older than the last GetCursorPos: the X display gives them as
    // that reading found them, Windows as they are now.
    virtual std::int16_t GetAsyncKeyState(std::int32_t key) = 0;
    // These three are called as the gauge calls the system's own, with its
    // arguments, so that the gauge reads the same on both systems. Windows
    // honours every argument; the X display honours what the gauge asks of it:
    // a window kept above the others (HWND_TOPMOST, neither moved nor sized)
    // and the drag by the caption (WM_NCLBUTTONDOWN with HTCAPTION), which
    // hands the move to the window manager.
    virtual std::int32_t SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x,
                                      std::int32_t y, std::int32_t cx, std::int32_t cy,
                                      std::uint32_t flags) = 0;
    virtual std::int32_t ReleaseCapture() = 0;
    virtual std::int32_t SendMessageA(WindowHandle window, std::uint32_t message, std::int32_t wParam,
                                      std::int32_t lParam) = 0;
};

// The user's session: who is logged on, and ending the session or the system.
class SessionServices {
public:
    virtual ~SessionServices() = default;
    // Fills buffer with the login name followed by a NUL and returns nonzero;
    // leaves buffer as it was and returns 0 when the name cannot be had or does
    // not fit in size bytes.
    virtual std::int32_t GetUserNameA(char* buffer, std::uint32_t& size) = 0;
    // Starts a log-off or shut-down request; nonzero when the request was taken.
    virtual std::int32_t ExitWindowsEx(std::uint32_t flags, std::uint32_t reserved) = 0;
    // What the user is told after ExitWindowsEx with these flags returned 0:
    // what refused the request, in this system's words, in Japanese like the
    // program's other texts.
    virtual std::string RefusalText(std::uint32_t flags) = 0;
};

// The gauge's whole view of the operating system: the four parts, each
// chosen once, in main.cpp.
struct GaugeServices {
    ResourceServices& resources;
    ProfileServices& profiles;
    DisplayServices& display;
    SessionServices& session;
};

}  // namespace kalupa
