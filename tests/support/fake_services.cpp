#include "tests/support/fake_services.h"

#include <cstring>

#include "platform/profile/profile_file.h"

namespace kalupa::testing {

std::int32_t FakeServices::MyGetFreeSystemResources32(std::int32_t kind) {
    ++resourceCalls;
    calls.push_back("MyGetFreeSystemResources32(" + std::to_string(kind) + ")");
    return kind >= 0 && kind < 3 ? resources[kind] : 0;
}

void FakeServices::GlobalMemoryStatus(MemoryStatus& status) {
    ++memoryStatusCalls;
    calls.push_back("GlobalMemoryStatus()");
    status = memory;
}

std::string FakeServices::GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                                   std::string_view defaultValue, std::uint32_t size,
                                                   const std::string& path) {
    calls.push_back("GetPrivateProfileStringA(" + std::string(section) + "," + std::string(key) + "," + path + ")");
    return ReadProfileString(section, key, defaultValue, size, path);
}

std::int32_t FakeServices::WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                                      std::string_view value, const std::string& path) {
    calls.push_back("WritePrivateProfileStringA(" + std::string(section) + "," + std::string(key) + "," +
                    std::string(value) + "," + path + ")");
    return WriteProfileString(section, key, value, path);
}

std::int32_t FakeServices::GetUserNameA(char* buffer, std::uint32_t& size) {
    calls.push_back("GetUserNameA(" + std::to_string(size) + ")");
    if (!userName || userName->size() + 1 > size) return 0;
    std::memcpy(buffer, userName->c_str(), userName->size() + 1);
    size = static_cast<std::uint32_t>(userName->size() + 1);
    return 1;
}

std::int32_t FakeServices::GetCursorPos(Point& position) {
    calls.push_back("GetCursorPos()");
    position = cursor;
    return 1;
}

std::int32_t FakeServices::GetSystemMetrics(std::int32_t index) {
    calls.push_back("GetSystemMetrics(" + std::to_string(index) + ")");
    if (index == SM_CXSCREEN) return screenWidth;
    if (index == SM_CYSCREEN) return screenHeight;
    return 0;
}

std::int32_t FakeServices::SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x, std::int32_t y,
                                        std::int32_t cx, std::int32_t cy, std::uint32_t flags) {
    (void)window;
    calls.push_back(std::string("SetWindowPos(") + (insertAfter == HWND_TOPMOST ? "HWND_TOPMOST" : "other") + "," +
                    std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(cx) + "," +
                    std::to_string(cy) + "," + std::to_string(flags) + ")");
    return 1;
}

std::int32_t FakeServices::ReleaseCapture() {
    calls.push_back("ReleaseCapture()");
    return 1;
}

std::int32_t FakeServices::SendMessageA(WindowHandle window, std::uint32_t message, std::int32_t wParam,
                                        std::int32_t lParam) {
    (void)window;
    calls.push_back("SendMessageA(" + std::to_string(message) + "," + std::to_string(wParam) + "," +
                    std::to_string(lParam) + ")");
    return 0;
}

std::int32_t FakeServices::ExitWindowsEx(std::uint32_t flags, std::uint32_t reserved) {
    calls.push_back("ExitWindowsEx(" + std::to_string(flags) + "," + std::to_string(reserved) + ")");
    return exitWindowsResult;
}

std::vector<std::string> FakeServices::CallsStartingWith(std::string_view prefix) const {
    std::vector<std::string> matching;
    for (const auto& call : calls)
        if (call.starts_with(prefix)) matching.push_back(call);
    return matching;
}

}  // namespace kalupa::testing
