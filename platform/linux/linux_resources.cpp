#include "platform/linux/linux_resources.h"

#include <algorithm>

#include "platform/linux/meminfo.h"
#include "platform/linux/task_limit.h"
#include "platform/x11/x_client_table.h"

namespace kalupa {

LinuxResources::LinuxResources(xcb_connection_t* connection)
    : clients_(std::make_unique<XClientTable>(connection)),
      tasks_(std::make_unique<TaskLimit>()),
      meminfo_(std::make_unique<MeminfoReader>()) {}

LinuxResources::~LinuxResources() = default;

std::int32_t LinuxResources::MyGetFreeSystemResources32(std::int32_t kind) {
    switch (kind) {
    case kResourceSystem:
        // The resource library reports the scarcer of the two heaps as the
        // System figure.
        return std::min(clients_->FreePercent(XClientTable::Caller::System), tasks_->FreePercent());
    case kResourceGdi:
        return clients_->FreePercent(XClientTable::Caller::Gdi);
    case kResourceUser:
        return tasks_->FreePercent();
    default:
        return 100;
    }
}

std::int32_t LinuxResources::GlobalMemoryStatus(MemoryStatus& status) {
    const std::optional<MemoryStatus> read = meminfo_->Read();
    if (!read) return 0;
    status = *read;
    return 1;
}

}  // namespace kalupa
