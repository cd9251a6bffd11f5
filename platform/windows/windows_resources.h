#pragma once

#include "platform/gauge_services.h"
#include "platform/windows/handle_tables.h"

namespace kalupa {

// The resource figures on Windows: the resource library's own where it loads
// (the old systems only), else the session's handle tables; the memory from
// GlobalMemoryStatusEx.
class WindowsResources final : public ResourceServices {
public:
    WindowsResources();
    ~WindowsResources() override;
    WindowsResources(const WindowsResources&) = delete;
    WindowsResources& operator=(const WindowsResources&) = delete;

    std::int32_t MyGetFreeSystemResources32(std::int32_t kind) override;
    std::int32_t GlobalMemoryStatus(MemoryStatus& status) override;

private:
    using LibraryFunction = long(__stdcall*)(long kind);
    void* library_ = nullptr;
    LibraryFunction libraryFunction_ = nullptr;
    HandleTables tables_;
};

}  // namespace kalupa
