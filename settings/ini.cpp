#include "settings/ini.h"

#include <utility>

namespace kalupa {

namespace {

// The buffer the settings have always been read into: 254 bytes and the
// terminating NUL.
constexpr std::uint32_t kValueSize = 255;

constexpr std::string_view kSettingsFileName = "Kalupa.ini";

// The colour files' names come from the names of pictures found in the folder,
// but a name that reaches elsewhere must not read another file.
bool StaysInFolder(std::string_view fileName) {
    return fileName.find_first_of("/\\") == std::string_view::npos && fileName != "." && fileName != "..";
}

}  // namespace

Ini::Ini(ProfileServices& profiles, std::string programFolder)
    : profiles_(profiles), programFolder_(std::move(programFolder)) {}

std::string Ini::GetAppFolder() {
    std::string folder = programFolder_;
    if (!folder.ends_with('/')) folder += '/';
    return folder;
}

std::string Ini::SettingsPath() { return GetAppFolder() + std::string(kSettingsFileName); }

std::string Ini::ReadIni(std::string_view section, std::string_view key) {
    return profiles_.GetPrivateProfileStringA(section, key, "", kValueSize, SettingsPath());
}

std::int32_t Ini::WriteIni(std::string_view section, std::string_view key, std::string_view value) {
    return profiles_.WritePrivateProfileStringA(section, key, value, SettingsPath());
}

std::string Ini::ReadIniFile(std::string_view fileName, std::string_view section, std::string_view key) {
    if (!StaysInFolder(fileName)) return "";
    return profiles_.GetPrivateProfileStringA(section, key, "", kValueSize, GetAppFolder() + std::string(fileName));
}

}  // namespace kalupa
