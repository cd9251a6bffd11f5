// Every test program of the project starts in an environment of its own, set
// here before main runs. No test reaches the machine's session or system bus:
// a request sent there by mistake goes where nobody listens (and with no
// address at all, the D-Bus library would start a session bus of its own for
// the X display). Qt draws offscreen unless the test's main, or ctest, names
// another platform.
//
// A ctest variant of a test (subpixel fonts, a fractional scale) names its
// settings in KALUPA_TEST_ENVIRONMENT, as VARIABLE=value pairs divided by
// '|': gtest_discover_tests hands a discovered test only the first variable
// of a list given to ctest's ENVIRONMENT, so the variant's settings travel in
// one variable and are set out here.

#ifndef _WIN32

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void SetOut(std::string_view settings) {
    while (!settings.empty()) {
        const auto bar = settings.find('|');
        const std::string_view setting = settings.substr(0, bar);
        settings = bar == std::string_view::npos ? std::string_view{} : settings.substr(bar + 1);
        const auto equals = setting.find('=');
        if (equals == std::string_view::npos || equals == 0) continue;
        ::setenv(std::string(setting.substr(0, equals)).c_str(), std::string(setting.substr(equals + 1)).c_str(), 1);
    }
}

const bool kTestEnvironment = [] {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kalupa-tests/session_bus_socket", 1);
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/kalupa-tests/system_bus_socket", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (const char* settings = std::getenv("KALUPA_TEST_ENVIRONMENT")) SetOut(settings);
    return true;
}();

}  // namespace

#endif
