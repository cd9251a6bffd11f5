/*
 * Builds a small modal box on demand, fills in its version caption, and closes it from its OK
 * button. Show creates the window and its controls, runs Load, then hands over to the modal call;
 * Unload closes the window but keeps the object until the next Show replaces it.
 */
#include "about/form2.h"

#include "common/number_text.h"

namespace kalupa {
namespace {

WindowStyle AboutWindowStyle() {
    WindowStyle style;
    style.caption = "About...";
    style.border = BorderStyle::FixedToolWindow;
    style.controlBox = true;
    style.backColor = 0x00FFFFFF;
    style.clientWidthTwips = 2715;
    style.clientHeightTwips = 645;
    style.centerOnOwner = true;
    return style;
}

}  // namespace

Form2::Form2(DisplayServices& display, WindowToolkit& toolkit) : display_(display), toolkit_(toolkit) {}

Form2::~Form2() = default;

void Form2::Show(Window& owner) {
    // A box that is already open is not rebuilt, only shown modally again.
    if (!IsOpen()) {
        window_ = toolkit_.CreateWindow(AboutWindowStyle());
        Label1 = &window_->AddLabel(
            0, {PixelsFromTwips(120, 45, 2535, 255), "", 0x00FF8080, Alignment::Left, Font{"Arial", 9.75, true}, true});
        Label2 = &window_->AddLabel(0, {PixelsFromTwips(120, 345, 1695, 255), toolkit_.BuildNote(), 0x000000FF,
                                        Alignment::Left, Font{"Arial", 8.25, false}, true});
        Command1 = &window_->AddButton({PixelsFromTwips(1905, 315, 735, 255), "OK", Font{"Arial", 9, false}});
        Command1->OnClick = [this] { Unload(); };
        // Load uses window_ and Label1, so it must come after both are set.
        Load();
    }
    window_->ShowModal(owner);
}

void Form2::Load() {
    // The size and move flags make the four zeros ignored; only the stacking order changes.
    display_.SetWindowPos(window_->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    Label1->SetCaption("Zeb Kalupa " + DecimalText(toolkit_.VersionMajor()) + "." +
                       DecimalText(toolkit_.VersionMinor()));
}

void Form2::Unload() {
    if (IsOpen()) window_->Unload();
}

}  // namespace kalupa
