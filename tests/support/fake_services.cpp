/*
 * Implements the scripted services that tests hand to the program. A typical operation first
 * records its arguments in calls, then answers from the public fields a test has set, so failed
 * calls are recorded too. Profile reads and writes differ: they go through files_ to real files.
 * The stream operators and PrintTo turn recorded calls into readable text when an expectation on
 * them fails.
 */
#include "tests/support/fake_services.h"

#include <algorithm>
#include <cstring>

namespace kalupa::testing {

std::ostream& operator<<(std::ostream& out, const MyGetFreeSystemResources32Call& call) {
    return out << "MyGetFreeSystemResources32(" << call.kind << ")";
}
std::ostream& operator<<(std::ostream& out, const GlobalMemoryStatusCall&) { return out << "GlobalMemoryStatus()"; }
std::ostream& operator<<(std::ostream& out, const GetPrivateProfileStringACall& call) {
    return out << "GetPrivateProfileStringA(\"" << call.section << "\", \"" << call.key << "\", \""
               << call.defaultValue << "\", " << call.size << ", \"" << call.path << "\")";
}
std::ostream& operator<<(std::ostream& out, const WritePrivateProfileStringACall& call) {
    return out << "WritePrivateProfileStringA(\"" << call.section << "\", \"" << call.key << "\", \"" << call.value
               << "\", \"" << call.path << "\")";
}
std::ostream& operator<<(std::ostream& out, const GetUserNameACall& call) {
    return out << "GetUserNameA(" << call.size << ")";
}
std::ostream& operator<<(std::ostream& out, const GetCursorPosCall&) { return out << "GetCursorPos()"; }
std::ostream& operator<<(std::ostream& out, const GetSystemMetricsCall& call) {
    return out << "GetSystemMetrics(" << call.index << ")";
}
std::ostream& operator<<(std::ostream& out, const EnumDisplayMonitorsCall&) {
    return out << "EnumDisplayMonitors()";
}
std::ostream& operator<<(std::ostream& out, const GetAsyncKeyStateCall& call) {
    return out << "GetAsyncKeyState(" << call.key << ")";
}
// Only HWND_TOPMOST is named; another insertAfter value prints as "other". The base set by
// std::hex stays on the stream, so std::dec has to follow the flags or later numbers would print
// in hexadecimal.
std::ostream& operator<<(std::ostream& out, const SetWindowPosCall& call) {
    return out << "SetWindowPos(" << call.window << ", " << (call.insertAfter == HWND_TOPMOST ? "HWND_TOPMOST" : "other")
               << ", " << call.x << ", " << call.y << ", " << call.cx << ", " << call.cy << ", 0x" << std::hex
               << call.flags << std::dec << ")";
}
std::ostream& operator<<(std::ostream& out, const ReleaseCaptureCall&) { return out << "ReleaseCapture()"; }
std::ostream& operator<<(std::ostream& out, const SendMessageACall& call) {
    return out << "SendMessageA(" << call.window << ", 0x" << std::hex << call.message << std::dec << ", "
               << call.wParam << ", " << call.lParam << ")";
}
std::ostream& operator<<(std::ostream& out, const ExitWindowsExCall& call) {
    return out << "ExitWindowsEx(" << call.flags << ", " << call.reserved << ")";
}

// GoogleTest finds this through the namespace of the variant's member types and uses it to print a
// ServiceCall. The visit picks the operator<< of the type held, so a new call type needs its own
// operator.
void PrintTo(const ServiceCall& call, std::ostream* out) {
    std::visit([out](const auto& typed) { *out << typed; }, call);
}

// Kinds 0 to 2 index resources; others, negative ones included, give 0 instead of reading outside
// the array.
std::int32_t FakeServices::MyGetFreeSystemResources32(std::int32_t kind) {
    Record<MyGetFreeSystemResources32Call>(kind);
    return kind >= 0 && kind < 3 ? resources[kind] : 0;
}

std::int32_t FakeServices::GlobalMemoryStatus(MemoryStatus& status) {
    Record<GlobalMemoryStatusCall>();
    if (!memoryReadable) return 0;
    status = memory;
    return 1;
}

std::string FakeServices::GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                                   std::string_view defaultValue, std::uint32_t size,
                                                   const std::string& path) {
    // The views may point at text that is gone by the time a test looks at calls, so the record
    // takes its own string copies.
    Record<GetPrivateProfileStringACall>(std::string(section), std::string(key), std::string(defaultValue), size,
                                         path);
    return files_.GetPrivateProfileStringA(section, key, defaultValue, size, path);
}

std::int32_t FakeServices::WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                                      std::string_view value, const std::string& path) {
    Record<WritePrivateProfileStringACall>(std::string(section), std::string(key), std::string(value), path);
    return files_.WritePrivateProfileStringA(section, key, value, path);
}

std::int32_t FakeServices::GetUserNameA(char* buffer, std::uint32_t& size) {
    // Records the size the caller passed, before a successful call overwrites it below.
    Record<GetUserNameACall>(size);
    // The buffer must also hold the terminating null: "alice" needs 6 bytes, so a size of 5 fails
    // and leaves buffer and size as they were, while 6 or more succeeds and sets size to 6.
    if (!userName || userName->size() + 1 > size) return 0;
    std::memcpy(buffer, userName->c_str(), userName->size() + 1);
    size = static_cast<std::uint32_t>(userName->size() + 1);
    return 1;
}

std::int32_t FakeServices::GetCursorPos(Point& position) {
    Record<GetCursorPosCall>();
    position = cursor;
    return 1;
}

std::int32_t FakeServices::GetSystemMetrics(std::int32_t index) {
    Record<GetSystemMetricsCall>(index);
    // Only the two screen sizes are scripted; another index gives 0.
    if (index == SM_CXSCREEN) return screenWidth;
    if (index == SM_CYSCREEN) return screenHeight;
    return 0;
}

std::int32_t FakeServices::EnumDisplayMonitors(std::vector<MonitorInfo>& answer) {
    calls.push_back(EnumDisplayMonitorsCall{});
    // The caller's list is replaced even on failure, so with no monitors scripted it ends up empty
    // and the result is 0.
    answer = monitors;
    return monitors.empty() ? 0 : 1;
}

std::int16_t FakeServices::GetAsyncKeyState(std::int32_t key) {
    calls.push_back(GetAsyncKeyStateCall{key});
    bool down = std::find(buttonsDown.begin(), buttonsDown.end(), key) != buttonsDown.end();
    // -0x8000 is the 16-bit value with just its top bit set, which is how Windows reports a key
    // held down. It works both for callers that test for a negative value and for those that mask
    // with 0x8000.
    return down ? static_cast<std::int16_t>(-0x8000) : 0;
}

// No window is touched: the request shows up only in calls, and success is always reported.
std::int32_t FakeServices::SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x, std::int32_t y,
                                        std::int32_t cx, std::int32_t cy, std::uint32_t flags) {
    Record<SetWindowPosCall>(window, insertAfter, x, y, cx, cy, flags);
    return 1;
}

std::int32_t FakeServices::ReleaseCapture() {
    Record<ReleaseCaptureCall>();
    return 1;
}

std::int32_t FakeServices::SendMessageA(WindowHandle window, std::uint32_t message, std::int32_t wParam,
                                        std::int32_t lParam) {
    Record<SendMessageACall>(window, message, wParam, lParam);
    return 0;
}

// Flags of 2 give "refused 2", so a test can tell which flags reached the message. This adds
// nothing to calls.
std::string FakeServices::RefusalText(std::uint32_t flags) { return "refused " + std::to_string(flags); }

// Nothing is shut down; a test sets exitWindowsResult to 0 to play a refusal.
std::int32_t FakeServices::ExitWindowsEx(std::uint32_t flags, std::uint32_t reserved) {
    Record<ExitWindowsExCall>(flags, reserved);
    return exitWindowsResult;
}

}  // namespace kalupa::testing
