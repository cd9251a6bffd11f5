// Prints the four figures the gauge's bars show, "system gdi user memory",
// each the percent still free, read through LinuxResources on the X display
// named by $DISPLAY (GDI reads 100 without one).

#include <xcb/xcb.h>

#include <cstdio>

#include "platform/linux/linux_resources.h"

int main() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        connection = nullptr;
    }

    int system = 0;
    int gdi = 0;
    int user = 0;
    int memory = 0;
    {
        kalupa::LinuxResources resources(connection);
        system = resources.MyGetFreeSystemResources32(kalupa::kResourceSystem);
        gdi = resources.MyGetFreeSystemResources32(kalupa::kResourceGdi);
        user = resources.MyGetFreeSystemResources32(kalupa::kResourceUser);
        kalupa::MemoryStatus status;
        resources.GlobalMemoryStatus(status);
        memory = 100 - static_cast<int>(status.dwMemoryLoad);
    }
    if (connection != nullptr) xcb_disconnect(connection);
    std::printf("%d %d %d %d\n", system, gdi, user, memory);
    return 0;
}
