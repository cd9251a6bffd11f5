#pragma once

#include <cstdint>
#include <functional>

namespace kalupa {

// Windows NT has no resource heaps. What runs out instead are the session's
// tables of GDI and USER objects, each documented at 65,536 handles, so the
// GDI and USER figures are the share of those still free.
inline constexpr std::uint32_t kHandleTableSize = 65536;

// Percent of a table of tableSize entries still free with used entries
// taken, rounded down; 100 for a table of no size.
std::int32_t FreePercentOfTable(std::uint32_t used, std::uint32_t tableSize);

class HandleTables {
public:
    // Counts the objects of one table: GR_GDIOBJECTS or GR_USEROBJECTS. A
    // count of 0 is how the system reports that it cannot tell.
    using Counter = std::function<std::uint32_t(std::uint32_t table)>;

    // The counts GetGuiResources(GR_GLOBAL, ...) gives for the whole session.
    HandleTables();
    explicit HandleTables(Counter counter) : counter_(std::move(counter)) {}

    // Kind 1 (GDI) and 2 (USER): the free share of that table; kind 0
    // (System): the lower of the two; any other kind 100.
    std::int32_t FreePercent(std::int32_t kind) const;

private:
    Counter counter_;
};

}  // namespace kalupa
