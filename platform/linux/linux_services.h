#pragma once

#include <memory>

#include "platform/display_calls.h"
#include "platform/gauge_services.h"

struct xcb_connection_t;

namespace kalupa {

class LoginManager;
class MeminfoReader;
class TaskLimit;
class XClientTable;

// GaugeServices on Linux. The resource figures come from the display server's
// client table (GDI), the user's task limit (USER) and /proc/meminfo; the
// display calls go to the window toolkit's connection.
class LinuxServices final : public GaugeServices {
public:
    // connection may be null: the GDI figure then reads 100.
    LinuxServices(xcb_connection_t* connection, DisplayCalls& display, LoginManager& loginManager);
    ~LinuxServices() override;

    std::int32_t MyGetFreeSystemResources32(std::int32_t kind) override;
    void GlobalMemoryStatus(MemoryStatus& status) override;
    std::string GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                         std::string_view defaultValue, std::uint32_t size,
                                         const std::string& path) override;
    std::int32_t WritePrivateProfileStringA(std::string_view section, std::string_view key, std::string_view value,
                                            const std::string& path) override;
    std::int32_t GetUserNameA(char* buffer, std::uint32_t& size) override;
    std::int32_t GetCursorPos(Point& position) override;
    std::int32_t GetSystemMetrics(std::int32_t index) override;
    std::int32_t SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x, std::int32_t y,
                              std::int32_t cx, std::int32_t cy, std::uint32_t flags) override;
    std::int32_t ReleaseCapture() override;
    std::int32_t SendMessageA(WindowHandle window, std::uint32_t message, std::int32_t wParam,
                              std::int32_t lParam) override;
    std::int32_t ExitWindowsEx(std::uint32_t flags, std::uint32_t reserved) override;

private:
    DisplayCalls& display_;
    LoginManager& loginManager_;
    std::unique_ptr<XClientTable> clients_;
    std::unique_ptr<TaskLimit> tasks_;
    std::unique_ptr<MeminfoReader> meminfo_;
};

}  // namespace kalupa
