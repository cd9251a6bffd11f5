#pragma once

#include <memory>

#include "platform/gauge_services.h"

struct xcb_connection_t;

namespace kalupa {

class MeminfoReader;
class TaskLimit;
class XClientTable;

// The resource figures on Linux: the display server's client table (GDI), the
// user's task limit (USER), the lower of the two (System), and /proc/meminfo.
class LinuxResources final : public ResourceServices {
public:
    // connection may be null: the GDI figure then reads 100.
    explicit LinuxResources(xcb_connection_t* connection);
    ~LinuxResources() override;
    LinuxResources(const LinuxResources&) = delete;
    LinuxResources& operator=(const LinuxResources&) = delete;

    std::int32_t MyGetFreeSystemResources32(std::int32_t kind) override;
    std::int32_t GlobalMemoryStatus(MemoryStatus& status) override;

private:
    std::unique_ptr<XClientTable> clients_;
    std::unique_ptr<TaskLimit> tasks_;
    std::unique_ptr<MeminfoReader> meminfo_;
};

}  // namespace kalupa
