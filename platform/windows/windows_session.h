#pragma once

#include "platform/gauge_services.h"

namespace kalupa {

// The user's session: the logon name, and log off and shut down through
// ExitWindowsEx.
class WindowsSession final : public SessionServices {
public:
    std::int32_t GetUserNameA(char* buffer, std::uint32_t& size) override;
    // Shutting down needs the shut-down privilege, which every user's token
    // holds disabled; it is enabled first. A refusal returns 0.
    std::int32_t ExitWindowsEx(std::uint32_t flags, std::uint32_t reserved) override;
};

}  // namespace kalupa
