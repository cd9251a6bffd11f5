#include <string_view>

#include "common/number_text.h"
#include "gauge/form1.h"
#include "gauge/placement.h"

namespace kalupa {
namespace {

constexpr double kWindowWidthTwips = 1665;
constexpr double kWindowHeightTwips = 825;
constexpr std::uint32_t kTopmostFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE;

// "Wall" is meant to be a file name in the program's folder; a text that
// holds a folder part would let the settings file point the gauge anywhere.
bool IsPlainFileName(std::string_view name) {
    return name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos;
}

}  // namespace

void Form1::Load() {
    if (toolkit_.PrevInstance()) {
        toolkit_.End();
        return;
    }
    File1->SetPath(ini_.GetAppFolder());

    // Every setting is read at the moment it is needed, so a key may be read
    // more than once.
    double left = ParseNumber(ini_.ReadIni("Kalupa", "X"));
    double top = ParseNumber(ini_.ReadIni("Kalupa", "Y"));
    window_->Move(left, top, kWindowWidthTwips, kWindowHeightTwips);

    std::string wall = ini_.ReadIni("Kalupa", "Wall");
    bool wallExists = IsPlainFileName(wall) && !toolkit_.Dir(ini_.GetAppFolder() + wall).empty();
    bool wallNamed = !ini_.ReadIni("Kalupa", "Wall").empty();
    if (wallExists && wallNamed) window_->SetPicture(ini_.GetAppFolder() + wall);

    LoadColorInfo(ini_.ReadIni("Kalupa", "Wall"));

    if (ini_.ReadIni("Kalupa", "X").empty()) {
        WindowBox place = DefaultPlace(kWindowWidthTwips, kWindowHeightTwips, toolkit_.Monitors());
        window_->Move(place.left, place.top);
    }
    KeepOnMonitor();

    services_.display.SetWindowPos(window_->Handle(), HWND_TOPMOST, 0, 0, 0, 0, kTopmostFlags);

    modMouse_.TakeMonitors();
}

void Form1::Show() {
    window_->Show();
    placeShown_ = true;
}

void Form1::DisplayChange() {
    KeepOnMonitor();
    modMouse_.TakeMonitors();
}

void Form1::KeepOnMonitor() {
    // A saved place that no monitor shows any more (one was unplugged, the
    // screen made smaller or its scale raised) or shows only in part would
    // leave the gauge out of reach: it has no taskbar button. The settings
    // keep the old place until the next save.
    WindowBox window{window_->Left(), window_->Top(), kWindowWidthTwips, kWindowHeightTwips};
    if (auto place = PlaceOnMonitor(window, toolkit_.Monitors())) window_->Move(place->left, place->top);
}

void Form1::Unload() { SavePosition(); }

void Form1::SavePosition() {
    if (!placeShown_) return;
    bool saved = ini_.WriteIni("Kalupa", "X", DecimalTextLocale(window_->Left())) != 0;
    if (ini_.WriteIni("Kalupa", "Y", DecimalTextLocale(window_->Top())) == 0 || !saved) TellNotSaved(UnsavedSetting::Position);
}

}  // namespace kalupa
