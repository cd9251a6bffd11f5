#pragma once

#include <string>
#include <vector>

#include "platform/gauge_services.h"
#include "platform/login/login_manager.h"

namespace kalupa::testing {

// A login manager that nobody answers for.
class NullLoginManager final : public LoginManager {
public:
    LoginRequestResult LogOff() override { return LoginRequestResult::Unreachable; }
    LoginRequestResult PowerOff() override { return LoginRequestResult::Unreachable; }
};

// A login manager that records the requests ("LogOff", "PowerOff") and gives
// every one the same answer.
class RecordingLoginManager final : public LoginManager {
public:
    LoginRequestResult answer = LoginRequestResult::Started;
    std::vector<std::string> requests;

    LoginRequestResult LogOff() override {
        requests.push_back("LogOff");
        return answer;
    }
    LoginRequestResult PowerOff() override {
        requests.push_back("PowerOff");
        return answer;
    }
};

// A display whose pointer stays still in the middle of a 1024 x 768 screen,
// one monitor, with no button held, and that takes every window call.
class StillDisplay final : public DisplayServices {
public:
    std::int32_t GetCursorPos(Point& position) override {
        position = {500, 400};
        return 1;
    }
    std::int32_t GetSystemMetrics(std::int32_t index) override {
        return index == SM_CXSCREEN ? 1024 : index == SM_CYSCREEN ? 768 : 0;
    }
    std::int32_t EnumDisplayMonitors(std::vector<MonitorInfo>& monitors) override {
        monitors = {{{0, 0, 1024, 768}, MONITORINFOF_PRIMARY}};
        return 1;
    }
    std::int16_t GetAsyncKeyState(std::int32_t) override { return 0; }
    std::int32_t SetWindowPos(WindowHandle, WindowHandle, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                              std::uint32_t) override {
        return 1;
    }
    std::int32_t ReleaseCapture() override { return 1; }
    std::int32_t SendMessageA(WindowHandle, std::uint32_t, std::int32_t, std::int32_t) override { return 0; }
};

}  // namespace kalupa::testing
