#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/gauge_services.h"
#include "platform/profile/profile_file.h"

namespace kalupa::testing {

// The calls FakeServices records, one type per operation, with the arguments
// the program passed.
struct MyGetFreeSystemResources32Call {
    std::int32_t kind;
    bool operator==(const MyGetFreeSystemResources32Call&) const = default;
};
struct GlobalMemoryStatusCall {
    bool operator==(const GlobalMemoryStatusCall&) const = default;
};
struct GetPrivateProfileStringACall {
    std::string section;
    std::string key;
    std::string defaultValue;
    std::uint32_t size;
    std::string path;
    bool operator==(const GetPrivateProfileStringACall&) const = default;
};
struct WritePrivateProfileStringACall {
    std::string section;
    std::string key;
    std::string value;
    std::string path;
    bool operator==(const WritePrivateProfileStringACall&) const = default;
};
struct GetUserNameACall {
    std::uint32_t size;
    bool operator==(const GetUserNameACall&) const = default;
};
struct GetCursorPosCall {
    bool operator==(const GetCursorPosCall&) const = default;
};
struct GetSystemMetricsCall {
    std::int32_t index;
    bool operator==(const GetSystemMetricsCall&) const = default;
};
struct EnumDisplayMonitorsCall {
    bool operator==(const EnumDisplayMonitorsCall&) const = default;
};
struct GetAsyncKeyStateCall {
    std::int32_t key;
    bool operator==(const GetAsyncKeyStateCall&) const = default;
};
struct SetWindowPosCall {
    WindowHandle window;
    WindowHandle insertAfter;
    std::int32_t x, y, cx, cy;
    std::uint32_t flags;
    bool operator==(const SetWindowPosCall&) const = default;
};
struct ReleaseCaptureCall {
    bool operator==(const ReleaseCaptureCall&) const = default;
};
struct SendMessageACall {
    WindowHandle window;
    std::uint32_t message;
    std::int32_t wParam, lParam;
    bool operator==(const SendMessageACall&) const = default;
};
struct ExitWindowsExCall {
    std::uint32_t flags, reserved;
    bool operator==(const ExitWindowsExCall&) const = default;
};

using ServiceCall = std::variant<MyGetFreeSystemResources32Call, GlobalMemoryStatusCall, GetPrivateProfileStringACall,
                                 WritePrivateProfileStringACall, GetUserNameACall, GetCursorPosCall,
                                 GetSystemMetricsCall, EnumDisplayMonitorsCall, GetAsyncKeyStateCall,
                                 SetWindowPosCall, ReleaseCaptureCall, SendMessageACall, ExitWindowsExCall>;

// Each call as it would be written in the program, for failure messages.
void PrintTo(const ServiceCall& call, std::ostream* out);
std::ostream& operator<<(std::ostream& out, const MyGetFreeSystemResources32Call& call);
std::ostream& operator<<(std::ostream& out, const GlobalMemoryStatusCall& call);
std::ostream& operator<<(std::ostream& out, const GetPrivateProfileStringACall& call);
std::ostream& operator<<(std::ostream& out, const WritePrivateProfileStringACall& call);
std::ostream& operator<<(std::ostream& out, const GetUserNameACall& call);
std::ostream& operator<<(std::ostream& out, const GetCursorPosCall& call);
std::ostream& operator<<(std::ostream& out, const GetSystemMetricsCall& call);
std::ostream& operator<<(std::ostream& out, const EnumDisplayMonitorsCall& call);
std::ostream& operator<<(std::ostream& out, const GetAsyncKeyStateCall& call);
std::ostream& operator<<(std::ostream& out, const SetWindowPosCall& call);
std::ostream& operator<<(std::ostream& out, const ReleaseCaptureCall& call);
std::ostream& operator<<(std::ostream& out, const SendMessageACall& call);
std::ostream& operator<<(std::ostream& out, const ExitWindowsExCall& call);

// All four parts of GaugeServices with scripted answers. Every call is
// recorded in calls, in order. Profile files are real files (tests point them
// at a temporary folder), read and written by the program's own code.
class FakeServices : public ResourceServices, public ProfileServices, public DisplayServices, public SessionServices {
public:
    // Answers of MyGetFreeSystemResources32 by kind.
    std::array<std::int32_t, 3> resources{100, 100, 100};
    MemoryStatus memory{};
    // False makes GlobalMemoryStatus fail and leave the record alone.
    bool memoryReadable = true;
    // nullopt makes GetUserNameA fail and leave the buffer alone.
    std::optional<std::string> userName = "alice";
    Point cursor{500, 400};
    std::int32_t screenWidth = 1024;
    std::int32_t screenHeight = 768;
    // What EnumDisplayMonitors gives; none makes it fail.
    std::vector<MonitorInfo> monitors{{{0, 0, 1024, 768}, MONITORINFOF_PRIMARY}};
    // The mouse buttons held down, by key (VK_LBUTTON, ...).
    std::vector<std::int32_t> buttonsDown;
    std::int32_t exitWindowsResult = 1;

    std::vector<ServiceCall> calls;

    // The four parts, all of them this fake.
    GaugeServices Services() { return {*this, *this, *this, *this}; }

    // The recorded calls of one operation, in order.
    template <typename Call>
    std::vector<Call> CallsOf() const {
        std::vector<Call> matching;
        for (const ServiceCall& call : calls)
            if (const Call* found = std::get_if<Call>(&call)) matching.push_back(*found);
        return matching;
    }

    std::int32_t MyGetFreeSystemResources32(std::int32_t kind) override;
    std::int32_t GlobalMemoryStatus(MemoryStatus& status) override;
    std::string GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                         std::string_view defaultValue, std::uint32_t size,
                                         const std::string& path) override;
    std::int32_t WritePrivateProfileStringA(std::string_view section, std::string_view key, std::string_view value,
                                            const std::string& path) override;
    std::int32_t GetUserNameA(char* buffer, std::uint32_t& size) override;
    std::int32_t GetCursorPos(Point& position) override;
    std::int32_t GetSystemMetrics(std::int32_t index) override;
    std::int32_t EnumDisplayMonitors(std::vector<MonitorInfo>& monitors) override;
    std::int16_t GetAsyncKeyState(std::int32_t key) override;
    std::int32_t SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x, std::int32_t y,
                              std::int32_t cx, std::int32_t cy, std::uint32_t flags) override;
    std::int32_t ReleaseCapture() override;
    std::int32_t SendMessageA(WindowHandle window, std::uint32_t message, std::int32_t wParam,
                              std::int32_t lParam) override;
    std::int32_t ExitWindowsEx(std::uint32_t flags, std::uint32_t reserved) override;
    // "refused " and the flags.
    std::string RefusalText(std::uint32_t flags) override;

private:
    // Builds the call in its place in calls, with no variant made first to be
    // moved in.
    template <typename Call, typename... Arguments>
    void Record(Arguments&&... arguments) {
        calls.emplace_back(std::in_place_type<Call>, Call{std::forward<Arguments>(arguments)...});
    }

    ProfileFiles files_;
};

}  // namespace kalupa::testing
