/*
 * Answers the gauge's resource and memory queries from three readers made once with the object and
 * kept for its lifetime.
 */
#include "platform/linux/linux_resources.h"

#include "platform/hot.h"
#include "platform/proc/meminfo.h"
#include "platform/proc/task_limit.h"
#include "platform/resource_kinds.h"
#include "platform/x11/x_client_table.h"

namespace kalupa {

LinuxResources::LinuxResources(xcb_connection_t* connection)
    : clients_(std::make_unique<XClientTable>(connection)),
      tasks_(std::make_unique<TaskLimit>()),
      meminfo_(std::make_unique<MeminfoReader>()) {}

// Defined here because the header only forward-declares the reader types, and unique_ptr needs
// them complete to delete them.
LinuxResources::~LinuxResources() = default;

KALUPA_HOT std::int32_t LinuxResources::MyGetFreeSystemResources32(std::int32_t kind) {
    return FreePercentOfKind(
        kind,
        [this](std::int32_t asked) {
            // System and GDI ask as separate callers, so neither is mixed up with the other's
            // query.
            return clients_->FreePercent(asked == kResourceSystem ? XClientTable::Caller::System
                                                                  : XClientTable::Caller::Gdi);
        },
        [this](std::int32_t) { return tasks_->FreePercent(); });
}

KALUPA_HOT std::int32_t LinuxResources::GlobalMemoryStatus(MemoryStatus& status) {
    const std::optional<MemoryStatus> read = meminfo_->Read();
    // On a failed read, status keeps its old contents.
    if (!read) return 0;
    status = *read;
    return 1;
}

}  // namespace kalupa
