#pragma once

#include <string>

#include "platform/gauge_services.h"

namespace kalupa {

// The five samplers the refresh tick reads. Each makes its own call to the
// operating system every time it runs and returns text.
class Mod_Res {
public:
    explicit Mod_Res(ResourceServices& services) : services_(services) {}

    std::string GetSysResource();
    std::string GetGdiResource();
    std::string GetUserResource();
    // A figure that cannot be had shows as 100, as the resource figures do:
    // the memory's percent as "100", its text as "100%" beside the full bar.
    // The text so agrees with the bar, and its "%" sets it apart from every
    // real reading, which is in KB, and from "FULL".

    // Percent of physical memory free.
    std::string GetMemFreePercent();
    // Free physical memory in kilobytes, grouped, followed by "KB"; "FULL" when
    // no byte is free.
    std::string GetMemFreeText();

private:
    ResourceServices& services_;
};

}  // namespace kalupa
