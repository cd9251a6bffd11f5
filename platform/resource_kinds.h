#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/gauge_services.h"

namespace kalupa {

// The free share of a resource kind, on a system that keeps two tables in
// place of the old resource heaps: GDI and USER are each their own table's
// figure, System is the scarcer of the two (as the old resource library
// reported it), and any other kind reads 100. gdiFree and userFree are asked
// only for the kinds that need them, and are handed the kind being answered,
// so that a figure which keeps one question in flight per asker can tell the
// System figure's question from the GDI figure's.
template <typename GdiFree, typename UserFree>
std::int32_t FreePercentOfKind(std::int32_t kind, GdiFree&& gdiFree, UserFree&& userFree) {
    switch (kind) {
        case kResourceSystem: return std::min<std::int32_t>(gdiFree(kind), userFree(kind));
        case kResourceGdi: return gdiFree(kind);
        case kResourceUser: return userFree(kind);
        default: return 100;
    }
}

}  // namespace kalupa
