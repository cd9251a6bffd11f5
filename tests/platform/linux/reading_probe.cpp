// Prints the four figures the gauge's bars show, "system gdi user memory",
// each the percent still free, read through LinuxServices on the X display
// named by $DISPLAY (GDI reads 100 without one).

#include <xcb/xcb.h>

#include <cstdio>

#include "platform/linux/linux_services.h"
#include "platform/login/login_manager.h"

namespace {

class NoDisplayCalls : public kalupa::DisplayCalls {
public:
    std::int32_t GetCursorPos(kalupa::Point&) override { return 0; }
    std::int32_t GetSystemMetrics(std::int32_t) override { return 0; }
    std::int32_t SetWindowPos(kalupa::WindowHandle, kalupa::WindowHandle, std::int32_t, std::int32_t, std::int32_t,
                              std::int32_t, std::uint32_t) override {
        return 0;
    }
    std::int32_t ReleaseCapture() override { return 0; }
    std::int32_t SendMessageA(kalupa::WindowHandle, std::uint32_t, std::int32_t, std::int32_t) override { return 0; }
};

class NoLoginManager : public kalupa::LoginManager {
public:
    kalupa::LoginRequestResult LogOff() override { return kalupa::LoginRequestResult::Unreachable; }
    kalupa::LoginRequestResult PowerOff() override { return kalupa::LoginRequestResult::Unreachable; }
};

}  // namespace

int main() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        connection = nullptr;
    }

    NoDisplayCalls display;
    NoLoginManager login;
    int system = 0;
    int gdi = 0;
    int user = 0;
    int memory = 0;
    {
        kalupa::LinuxServices services(connection, display, login);
        system = services.MyGetFreeSystemResources32(kalupa::kResourceSystem);
        gdi = services.MyGetFreeSystemResources32(kalupa::kResourceGdi);
        user = services.MyGetFreeSystemResources32(kalupa::kResourceUser);
        kalupa::MemoryStatus status;
        services.GlobalMemoryStatus(status);
        memory = 100 - static_cast<int>(status.dwMemoryLoad);
    }
    if (connection != nullptr) xcb_disconnect(connection);
    std::printf("%d %d %d %d\n", system, gdi, user, memory);
    return 0;
}
