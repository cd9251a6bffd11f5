// The display contract on the fake the gauge's own tests run on, so that what
// those tests script is a display the real ones could be.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/platform/display/display_contract.h"
#include "tests/support/fake_services.h"
#include "tests/support/fake_toolkit.h"

namespace kalupa {
namespace {

testing::FakeServices& Services() {
    static testing::FakeServices services;
    return services;
}

testing::FakeToolkit& Toolkit() {
    static testing::FakeToolkit toolkit;
    return toolkit;
}

// The fake's screen and pointer are what a test sets on it; it keeps a window
// on top where SetWindowPos asked for that, and places it where it was moved.
struct FakeSystem {
    static DisplayServices& Display() { return Services(); }
    static WindowToolkit& Toolkit() { return kalupa::Toolkit(); }
    static void PutPointer(Point position) { Services().cursor = position; }
    static void HoldButton(std::int32_t key, bool down) {
        auto& held = Services().buttonsDown;
        std::erase(held, key);
        if (down) held.push_back(key);
    }
    static Rect Screen() { return {0, 0, Services().screenWidth, Services().screenHeight}; }
    static bool DivideScreen(const std::vector<MonitorInfo>& monitors) {
        static const std::vector<MonitorInfo> first = Services().monitors;
        Services().monitors = monitors.empty() ? first : monitors;
        return true;
    }
    static void Settle() {}
    static Rect Placed(Window& window) {
        auto& fake = static_cast<testing::FakeWindow&>(window);
        auto pixels = [](float twips) { return static_cast<std::int32_t>(twips / kTwipsPerPixel); };
        return {pixels(fake.left), pixels(fake.top), pixels(fake.left + fake.width), pixels(fake.top + fake.height)};
    }
    static bool Topmost(Window& window) {
        const auto calls = Services().CallsOf<testing::SetWindowPosCall>();
        return std::any_of(calls.begin(), calls.end(), [&](const testing::SetWindowPosCall& call) {
            return call.window == window.Handle() && call.insertAfter == HWND_TOPMOST;
        });
    }
};

}  // namespace

namespace testing {
INSTANTIATE_TYPED_TEST_SUITE_P(OnTheFake, DisplayContract, FakeSystem);
}  // namespace testing
}  // namespace kalupa
