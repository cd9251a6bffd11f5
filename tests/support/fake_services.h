#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/gauge_services.h"

namespace kalupa::testing {

// GaugeServices with scripted answers. Every call is recorded in calls, in
// order, as "Name(arguments)". Profile files are real files (tests point them
// at a temporary folder), read and written by the program's own functions.
class FakeServices : public GaugeServices {
public:
    // Answers of MyGetFreeSystemResources32 by kind.
    std::array<std::int32_t, 3> resources{100, 100, 100};
    MemoryStatus memory{};
    // nullopt makes GetUserNameA fail and leave the buffer alone.
    std::optional<std::string> userName = "alice";
    Point cursor{500, 400};
    std::int32_t screenWidth = 1024;
    std::int32_t screenHeight = 768;
    std::int32_t exitWindowsResult = 1;

    std::vector<std::string> calls;
    int memoryStatusCalls = 0;
    int resourceCalls = 0;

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

    // The recorded calls whose text starts with prefix.
    std::vector<std::string> CallsStartingWith(std::string_view prefix) const;
};

}  // namespace kalupa::testing
