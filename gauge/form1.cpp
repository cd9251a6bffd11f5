#include "gauge/form1.h"

namespace kalupa {
namespace {

constexpr Color kCaptionDesignColor = 0x008080FF;
constexpr Color kValueDesignColor = 0x00FFC0C0;
constexpr Color kBarFillColor = 0x00FF8080;
constexpr Color kBarBorderColor = 0x00FFC0C0;

// One index serves a row of this table and its entries in Shape1, Label1 and Label2. Rows overlap:
// the SYSTEM caption covers 0 to 255 twips down, its bar 120 to 180, and the GDI caption starts at
// 180.
struct RowLayout {
    const char* caption;
    PixelRect captionBox;
    PixelRect valueBox;
    const char* valueDesignText;
    PixelRect barBox;
};

// Positions and sizes in twips, as the layout was drawn.
constexpr std::array<RowLayout, 4> kRows{{
    {"SYSTEM", PixelsFromTwips(75, 0, 690, 255), PixelsFromTwips(1230, 0, 375, 255), "xx%",
     PixelsFromTwips(60, 120, 1500, 60)},
    {"GDI", PixelsFromTwips(75, 180, 375, 255), PixelsFromTwips(1230, 180, 375, 255), "xx%",
     PixelsFromTwips(60, 300, 1500, 60)},
    {"USER", PixelsFromTwips(75, 360, 495, 255), PixelsFromTwips(1230, 360, 375, 255), "xx%",
     PixelsFromTwips(60, 480, 1500, 60)},
    {"Memory", PixelsFromTwips(75, 585, 615, 255), PixelsFromTwips(720, 585, 885, 255), "xxKB",
     PixelsFromTwips(60, 705, 1500, 60)},
}};

WindowStyle GaugeWindowStyle() {
    WindowStyle style;
    style.caption = "Kalupa";
    style.border = BorderStyle::None;
    style.backColor = 0x00FFFFFF;
    return style;
}

}  // namespace

// Members are built in the order the class declares them, not the order written here. modMouse_
// takes *window_ and form2_, so both must stay declared before it.
Form1::Form1(GaugeServices services, WindowToolkit& toolkit)
    : services_(services),
      toolkit_(toolkit),
      modRes_(services.resources),
      ini_(services.profiles, toolkit.AppPath()),
      window_(toolkit.CreateWindow(GaugeWindowStyle())),
      form2_(services.display, toolkit),
      modMouse_(services.display, *window_, form2_) {
    CreateControls();
    CreateMenu();
    window_->OnUnload = [this] { Unload(); };
    window_->OnSessionSave = [this] { SavePosition(); };
    window_->OnDblClick = [this] { DblClick(); };
    window_->OnMouseDown = [this](const MouseEvent& event) { MouseDown(event.button, event.shift, event.x, event.y); };
    window_->OnDisplayChange = [this] { DisplayChange(); };
}

// Members go in reverse order, so a hold left in menuOpen_ is released while modMouse_ still
// exists.
Form1::~Form1() = default;

void Form1::TellNotSaved(UnsavedSetting what) {
    // Where the system tells it in a message box, the edges wait for it as
    // for the gauge's other boxes.
    ModMouse::Hold open(modMouse_);
    toolkit_.TellNotSaved(what, ini_.SettingsPath());
}

void Form1::CreateControls() {
    // Bars go in first so that the texts are drawn over them where a bar
    // crosses the lower part of its caption row.
    for (int i = 0; i < 4; ++i) {
        Shape1[i] = &window_->AddShape(i, {kRows[i].barBox, kBarFillColor, kBarBorderColor, true});
    }
    for (int i = 0; i < 4; ++i) {
        Label1[i] = &window_->AddLabel(
            i, {kRows[i].captionBox, kRows[i].caption, kCaptionDesignColor, Alignment::Left, Font{}, true});
        Label1[i]->OnDblClick = [this](int) { DblClick(); };
        Label1[i]->OnMouseDown = [this](int, const MouseEvent& event) {
            MouseDown(event.button, event.shift, event.x, event.y);
        };
    }
    for (int i = 0; i < 4; ++i) {
        Label2[i] = &window_->AddLabel(i, {kRows[i].valueBox, kRows[i].valueDesignText, kValueDesignColor,
                                           Alignment::Right, Font{}, true});
        Label2[i]->OnDblClick = [this](int) { DblClick(); };
        Label2[i]->OnMouseDown = [this](int, const MouseEvent& event) {
            MouseDown(event.button, event.shift, event.x, event.y);
        };
    }
    File1 = &window_->AddFileList("*.bmp;*.jpg;*.gif");
    // Added after the rows, so the label and shape pointers are set before Tick can be called.
    Timer1 = &window_->AddTimer(10);
    Timer1->OnTimer = [this] { Tick(); };
}

void Form1::CreateMenu() {
    mnRclc = &window_->AddMenu("右クリ");
    mnLogOff = &mnRclc->AddItem("ﾛｸﾞｵﾌ(&L)");
    mnWinExit = &mnRclc->AddItem("Windows の終了(&U)...");
    sp1 = &mnRclc->AddItem("-");
    mnAbout = &mnRclc->AddItem("&About...");
    mnEnd = &mnRclc->AddItem("終了(&E)");
    // The menu has closed by the time its item's command runs, so the About
    // box it opens may be closed by an edge again.
    auto command = [this](void (Form1::*click)()) {
        // Captures click by value, because the parameter is gone when the stored handler runs.
        // Resetting an already empty menuOpen_ does nothing.
        return [this, click] {
            menuOpen_.reset();
            (this->*click)();
        };
    };
    mnLogOff->OnClick = command(&Form1::mnLogOff_Click);
    mnWinExit->OnClick = command(&Form1::mnWinExit_Click);
    mnAbout->OnClick = command(&Form1::mnAbout_Click);
    mnEnd->OnClick = command(&Form1::mnEnd_Click);
}

}  // namespace kalupa
