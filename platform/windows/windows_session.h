#pragma once

#include <string>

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
    // Windows refused to log off or to shut down, and Windows' own reason for
    // the last refusal in the user's language, where it gives one.
    std::string RefusalText(std::uint32_t flags) override;

    // The same for a refusal with the error code error.
    static std::string RefusalTextFor(std::uint32_t flags, std::uint32_t error);
    // The system's message for an error code, without its line break; "" for
    // a code it has no message for.
    static std::string SystemMessage(std::uint32_t error);

private:
    std::uint32_t lastError_ = 0;
};

}  // namespace kalupa
