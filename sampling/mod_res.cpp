/*
 * Turns system figures into text. Each method asks services_ afresh and keeps no reading, so the
 * two memory methods work from separate snapshots that may differ slightly.
 */
#include "sampling/mod_res.h"

#include "common/number_text.h"
#include "platform/hot.h"

namespace kalupa {

Mod_Res::Mod_Res(ResourceServices& services) : services_(services), groupSeparator_(LocaleGroupSeparator()) {}

KALUPA_HOT std::string Mod_Res::GetSysResource() {
    return DecimalText(services_.MyGetFreeSystemResources32(kResourceSystem));
}

KALUPA_HOT std::string Mod_Res::GetGdiResource() {
    return DecimalText(services_.MyGetFreeSystemResources32(kResourceGdi));
}

KALUPA_HOT std::string Mod_Res::GetUserResource() {
    return DecimalText(services_.MyGetFreeSystemResources32(kResourceUser));
}

KALUPA_HOT std::string Mod_Res::GetMemFreePercent() {
    MemoryStatus status{};
    if (services_.GlobalMemoryStatus(status) == 0) return "100";
    // The load is 0 to 100; the wider arithmetic keeps an out-of-range load from overflowing.
    return DecimalText(100 - static_cast<std::int64_t>(status.dwMemoryLoad));
}

KALUPA_HOT std::string Mod_Res::GetMemFreeText() {
    MemoryStatus status{};
    if (services_.GlobalMemoryStatus(status) == 0) return "100%";
    // Tested in bytes, before the division: 1023 free bytes are not "FULL" but come out as 0
    // kilobytes.
    if (status.dwAvailPhys == 0) return "FULL";
    // Whole kilobytes, rounded down: 2097152 bytes give 2048, which is then grouped.
    std::string text = GroupedWholeNumber(status.dwAvailPhys / 1024, groupSeparator_);
    text += "KB";
    return text;
}

}  // namespace kalupa
