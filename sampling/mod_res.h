#pragma once

#include <string>

#include "platform/gauge_services.h"

namespace kalupa {

// The five samplers the refresh tick reads. Each makes its own call to the
// operating system every time it runs and returns text.
class Mod_Res {
public:
    // The memory text is grouped the way the program's locale groups digits,
    // as it stands when the samplers are made (the program sets it at start).
    explicit Mod_Res(ResourceServices& services);

    std::string GetSysResource();
    std::string GetGdiResource();
    std::string GetUserResource();
    // Percent of physical memory free; "100" when the memory figures cannot be
    // had, as every figure that cannot be had shows.
    std::string GetMemFreePercent();
    // Free physical memory in kilobytes, grouped, followed by "KB"; "FULL" when
    // no byte is free. "100%" when the figures cannot be had: the text agrees
    // with the full bar, and its "%" sets it apart from every real reading.
    std::string GetMemFreeText();

private:
    ResourceServices& services_;
    const std::string groupSeparator_;
};

}  // namespace kalupa
