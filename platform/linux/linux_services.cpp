/*
 * Answers the gauge's system calls on Linux, mostly by passing them on: display calls to the
 * DisplayCalls object, settings to the profile functions, session requests to the login manager.
 * The display and the login manager are held by reference and must outlive this object, while the
 * resource readers belong to it. Little is worked out here beyond the System figure, the size
 * check on the user name and the choice of session request.
 */
#include "platform/linux/linux_services.h"

#include <algorithm>
#include <cstring>

#include "platform/linux/meminfo.h"
#include "platform/linux/task_limit.h"
#include "platform/linux/user_name.h"
#include "platform/x11/x_client_table.h"
#include "platform/login/login_manager.h"
#include "platform/profile/profile_file.h"

namespace kalupa {

LinuxServices::LinuxServices(xcb_connection_t* connection, DisplayCalls& display, LoginManager& loginManager)
    : display_(display),
      loginManager_(loginManager),
      clients_(std::make_unique<XClientTable>(connection)),
      tasks_(std::make_unique<TaskLimit>()),
      meminfo_(std::make_unique<MeminfoReader>()) {}

// Stands here because deleting the readers needs their full types, which the header only declares.
LinuxServices::~LinuxServices() = default;

std::int32_t LinuxServices::MyGetFreeSystemResources32(std::int32_t kind) {
    switch (kind) {
    // With 80 percent of the client table and 35 percent of the task limit free, the System figure
    // is 35.
    case kResourceSystem:
        // The resource library reports the scarcer of the two heaps as the
        // System figure.
        // Each kind keeps its own question to the X server in flight.
        return std::min(clients_->FreePercent(0), tasks_->FreePercent());
    case kResourceGdi:
        return clients_->FreePercent(1);
    case kResourceUser:
        return tasks_->FreePercent();
    // An unknown kind reads as wholly free.
    default:
        return 100;
    }
}

void LinuxServices::GlobalMemoryStatus(MemoryStatus& status) {
    status = MemoryStatus{};
    meminfo_->Read(status);
}

std::string LinuxServices::GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                                    std::string_view defaultValue, std::uint32_t size,
                                                    const std::string& path) {
    return ReadProfileString(section, key, defaultValue, size, path);
}

std::int32_t LinuxServices::WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                                       std::string_view value, const std::string& path) {
    return WriteProfileString(section, key, value, path);
}

std::int32_t LinuxServices::GetUserNameA(char* buffer, std::uint32_t& size) {
    const std::string name = EffectiveUserName();
    // The closing NUL needs room too: a login name of "user" takes a size of 5, and 4 is refused.
    // On refusal neither buffer nor size is touched.
    if (name.empty() || buffer == nullptr || name.size() + 1 > size) return 0;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    // Tells the caller how many bytes were written, NUL included: 5 for "user".
    size = static_cast<std::uint32_t>(name.size() + 1);
    return 1;
}

std::int32_t LinuxServices::GetCursorPos(Point& position) {
    return display_.GetCursorPos(position);
}

std::int32_t LinuxServices::GetSystemMetrics(std::int32_t index) {
    return display_.GetSystemMetrics(index);
}

std::int32_t LinuxServices::SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x, std::int32_t y,
                                         std::int32_t cx, std::int32_t cy, std::uint32_t flags) {
    return display_.SetWindowPos(window, insertAfter, x, y, cx, cy, flags);
}

std::int32_t LinuxServices::ReleaseCapture() {
    return display_.ReleaseCapture();
}

std::int32_t LinuxServices::SendMessageA(WindowHandle window, std::uint32_t message, std::int32_t wParam,
                                         std::int32_t lParam) {
    return display_.SendMessageA(window, message, wParam, lParam);
}

std::int32_t LinuxServices::ExitWindowsEx(std::uint32_t flags, std::uint32_t reserved) {
    (void)reserved;
    LoginRequestResult result;
    // The flags are compared as a whole value, not bit by bit: EWX_LOGOFF is 0 and has no bit to
    // test. A combined value such as 3 matches neither case and returns 0 without asking the login
    // manager.
    switch (flags) {
    case EWX_LOGOFF:
        result = loginManager_.LogOff();
        break;
    case EWX_SHUTDOWN:
        result = loginManager_.PowerOff();
        break;
    default:
        return 0;
    }
    // Any result but Started counts as refused and gives 0.
    return result == LoginRequestResult::Started ? 1 : 0;
}

}  // namespace kalupa
