#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gauge_services.h"

namespace kalupa {

// The program's settings: Kalupa.ini and the skins' colour files (.dat), all in
// the program's own folder. Every read goes to the file; nothing is cached, so a
// file edited while the gauge runs is seen at the next read.
class Ini {
public:
    // programFolder is the folder of the program's file, with or without a
    // trailing "/".
    Ini(ProfileServices& profiles, std::string programFolder);

    // The program's folder ending in "/".
    std::string GetAppFolder();
    // The path of Kalupa.ini.
    std::string SettingsPath();

    // A value of Kalupa.ini, at most 254 bytes; "" when missing.
    std::string ReadIni(std::string_view section, std::string_view key);
    // Nonzero when the value was written.
    std::int32_t WriteIni(std::string_view section, std::string_view key, std::string_view value);

    // A value of the file fileName in the program's folder; "" when missing and
    // for a name that would lead out of the folder.
    std::string ReadIniFile(std::string_view fileName, std::string_view section, std::string_view key);

private:
    ProfileServices& profiles_;
    std::string programFolder_;
};

}  // namespace kalupa
