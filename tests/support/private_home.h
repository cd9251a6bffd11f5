#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temporary_folder.h"

namespace kalupa::testing {

// A home, its XDG folders and a runtime folder of the test program's own,
// removed at its end: what Qt and the font library keep per user (a runtime
// folder, a font cache) then never lands in the user's real home or in /tmp,
// also where CMake only lists the tests.
class PrivateHome {
public:
    PrivateHome() {
        Set("HOME", "home");
        Set("XDG_CACHE_HOME", "home/.cache");
        Set("XDG_CONFIG_HOME", "home/.config");
        Set("XDG_DATA_HOME", "home/.local/share");
        Set("XDG_RUNTIME_DIR", "runtime");
        std::error_code error;
        std::filesystem::permissions(folder_.File("runtime"), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, error);
    }

private:
    void Set(const char* variable, const std::string& name) {
        const std::string path = folder_.File(name);
        std::error_code error;
        std::filesystem::create_directories(path, error);
        ::setenv(variable, path.c_str(), 1);
    }

    TemporaryFolder folder_;
};

}  // namespace kalupa::testing
