/*
 * Copies the effective user's name into a caller's buffer, and reduces the login manager's results
 * to 1 or 0.
 */
#include "platform/linux/linux_session.h"

#include <cstring>
#include <string>

#include "platform/linux/user_name.h"

namespace kalupa {

std::int32_t LinuxSession::GetUserNameA(char* buffer, std::uint32_t& size) {
    const std::string name = EffectiveUserName();
    // The size includes the terminating null: "ana" needs 4, and size comes back as 4. On failure,
    // buffer and size stay untouched.
    if (name.empty() || buffer == nullptr || name.size() + 1 > size) return 0;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    size = static_cast<std::uint32_t>(name.size() + 1);
    return 1;
}

std::int32_t LinuxSession::ExitWindowsEx(std::uint32_t flags, std::uint32_t) {
    LoginRequestResult result;
    // Compared whole, so EWX_SHUTDOWN combined with another flag bit is refused.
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
    return result == LoginRequestResult::Started ? 1 : 0;
}

std::string LinuxSession::RefusalText(std::uint32_t) {
    return "要求を受け付けられませんでした。ログイン マネージャーに接続できないか、許可されていません。";
}

}  // namespace kalupa
