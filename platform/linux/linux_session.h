#pragma once

#include "platform/gauge_services.h"
#include "platform/login/login_manager.h"

namespace kalupa {

// The session on a Linux desktop: the user from the user database; log off
// and shut down asked of the login manager.
class LinuxSession final : public SessionServices {
public:
    explicit LinuxSession(LoginManager& loginManager) : loginManager_(loginManager) {}

    std::int32_t GetUserNameA(char* buffer, std::uint32_t& size) override;
    // EWX_LOGOFF ends the caller's session, EWX_SHUTDOWN powers the machine
    // off; any other flags are refused.
    std::int32_t ExitWindowsEx(std::uint32_t flags, std::uint32_t reserved) override;
    // The login manager could not be reached or turned the request down.
    std::string RefusalText(std::uint32_t flags) override;

private:
    LoginManager& loginManager_;
};

}  // namespace kalupa
