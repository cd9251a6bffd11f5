/*
 * Turns counts of GDI and USER objects into the percentage of a handle table still free.
 */
#include "platform/windows/handle_tables.h"

#include <algorithm>

#include "platform/resource_kinds.h"
#include "platform/windows/windows_headers.h"

namespace kalupa {

std::int32_t FreePercentOfTable(std::uint32_t used, std::uint32_t tableSize) {
    if (tableSize == 0) return 100;
    // The cap keeps the unsigned subtraction from wrapping; the division rounds down, so 9,999
    // used of 10,000 gives 0.
    std::uint64_t free = tableSize - std::min(used, tableSize);
    return static_cast<std::int32_t>(free * 100 / tableSize);
}

// GR_GLOBAL counts the whole session's objects, not this process's alone.
HandleTables::HandleTables()
    : counter_([](std::uint32_t table) { return static_cast<std::uint32_t>(GetGuiResources(GR_GLOBAL, table)); }) {}

std::int32_t HandleTables::FreePercent(std::int32_t kind) const {
    auto freeOf = [this](std::uint32_t table) { return FreePercentOfTable(counter_(table), kHandleTableSize); };
    return FreePercentOfKind(
        kind, [&](std::int32_t) { return freeOf(GR_GDIOBJECTS); }, [&](std::int32_t) { return freeOf(GR_USEROBJECTS); });
}

}  // namespace kalupa
