#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "about/form2.h"
#include "common/color_value.h"
#include "edge/mod_mouse.h"
#include "platform/gauge_services.h"
#include "platform/window_toolkit.h"
#include "sampling/mod_res.h"
#include "settings/ini.h"

namespace kalupa {

// The gauge window: four rows (System, GDI, USER, Memory), each a caption
// (Label1), a value text (Label2) and a bar (Shape1), refreshed by Timer1.
class Form1 {
public:
    Form1(GaugeServices services, WindowToolkit& toolkit);
    ~Form1();
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    // Load event: single copy, placement, skin, topmost, the monitors.
    void Load();
    // Shows the gauge for the first time, where Load placed it. Only a place
    // that has been shown is ever saved: a copy that ends before it shows
    // (another copy runs, the session ends during the start, the start fails)
    // leaves the settings file as it found it.
    void Show();
    // The monitors changed: the gauge stays where one shows it, and the edges follow.
    void DisplayChange();
    // Timer1's event: one refresh of the four rows, then the edge check.
    void Tick();
    // Fills ColorInfo from the colour-scheme file of an image and colours the captions.
    void LoadColorInfo(const std::string& fileName);
    // Double-click on the window or any caption or value text: the next skin.
    void DblClick();
    // Mouse press on the window or any caption or value text.
    void MouseDown(std::int16_t button, std::int16_t shift, float x, float y);
    std::string GetLogonUser();

    void mnLogOff_Click();
    void mnWinExit_Click();
    void mnAbout_Click();
    void mnEnd_Click();

    Window& window() { return *window_; }
    Form2& about() { return form2_; }
    ModMouse& modMouse() { return modMouse_; }

    std::int32_t SysFree = 0;
    std::int32_t GdiFree = 0;
    std::int32_t UserFree = 0;
    std::int32_t MemFree = 0;
    std::int32_t WallIndex = 0;
    // Colour texts: 0 to 3 the value-text bands from scarce to plentiful, 4 the captions.
    std::array<std::string, 5> ColorInfo;

private:
    void CreateControls();
    void CreateMenu();
    void Unload();
    void SavePosition();
    void KeepOnMonitor();
    // A message box, during which the edges toggle nothing.
    int ShowMessage(std::string_view text, int style, std::string_view title);
    void BandColor();
    void ShowRequestFailure(std::uint32_t flags);
    void TellNotSaved(UnsavedSetting what);

    GaugeServices services_;
    WindowToolkit& toolkit_;
    Mod_Res modRes_;
    Ini ini_;
    std::unique_ptr<Window> window_;
    std::array<Label*, 4> Label1{};
    std::array<Label*, 4> Label2{};
    std::array<Shape*, 4> Shape1{};
    FileList* File1 = nullptr;
    Timer* Timer1 = nullptr;
    Menu* mnRclc = nullptr;
    MenuItem* mnLogOff = nullptr;
    MenuItem* mnWinExit = nullptr;
    MenuItem* sp1 = nullptr;
    MenuItem* mnAbout = nullptr;
    MenuItem* mnEnd = nullptr;
    Form2 form2_;
    ModMouse modMouse_;
    // Lives while the popup menu is open: until an item is chosen or the menu is dismissed.
    std::optional<ModMouse::Hold> menuOpen_;
    // The colours of ColorInfo 0 to 3 as last read by BandColor.
    std::array<RememberedColor, 4> bandColors_;
    bool placeShown_ = false;
};

}  // namespace kalupa
