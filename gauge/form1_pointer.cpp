#include <array>

#include "common/number_text.h"
#include "gauge/form1.h"

namespace kalupa {
namespace {

constexpr int kQuestionStyle = vbYesNo | vbInformation;
constexpr std::uint32_t kUserNameBufferSize = 128;

}  // namespace

void Form1::MouseDown(std::int16_t button, std::int16_t shift, float x, float y) {
    (void)shift;
    (void)x;
    (void)y;
    // Whatever the button, the edge check leaves the gauge alone while it is
    // held: a drag that reaches an edge goes on and ends where it is let go.
    modMouse_.PressOnGauge();
    if (button == kButtonLeft) {
        // The window has no title bar: a press anywhere acts as a press on one,
        // and the window follows the pointer until the button is released.
        services_.display.ReleaseCapture();
        services_.display.SendMessageA(window_->Handle(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
    }
    if (button == kButtonRight) {
        if (!GetLogonUser().empty()) mnLogOff->SetCaption(GetLogonUser() + " のﾛｸﾞｵﾌ(&L)...");
        else mnLogOff->SetCaption("ﾛｸﾞｵﾌ(&L)...");
        // A menu left alone when the gauge hides under it would float on its own.
        menuOpen_.emplace(modMouse_);
        window_->PopupMenu(*mnRclc);
        menuOpen_.reset();
    }
}

std::string Form1::GetLogonUser() {
    std::array<char, kUserNameBufferSize> buffer{};
    std::uint32_t size = kUserNameBufferSize;
    services_.session.GetUserNameA(buffer.data(), size);
    // The buffer starts all NUL, so a failed call leaves an empty name; the
    // last byte is never overwritten by a name that fits.
    buffer.back() = '\0';
    return std::string(buffer.data());
}

void Form1::mnLogOff_Click() {
    if (ShowMessage("ログオフしますか？", kQuestionStyle, "Windows のログオフ") != vbYes) return;
    if (services_.session.ExitWindowsEx(EWX_LOGOFF, 0) == 0) ShowRequestFailure(EWX_LOGOFF);
}

void Form1::mnWinExit_Click() {
    if (ShowMessage("Windows を終了しますか？", kQuestionStyle, "Windows の終了") != vbYes) return;
    SavePosition();
    if (services_.session.ExitWindowsEx(EWX_SHUTDOWN, 0) == 0) ShowRequestFailure(EWX_SHUTDOWN);
}

void Form1::ShowRequestFailure(std::uint32_t flags) {
    // The system turned the request down or could not be asked; the user is
    // told, in the words of the system's own session part, rather than left
    // waiting for something that will not happen.
    ShowMessage(services_.session.RefusalText(flags), vbInformation, "Kalupa");
}

int Form1::ShowMessage(std::string_view text, int style, std::string_view title) {
    // A question hidden with the gauge would still wait for its answer.
    ModMouse::Hold open(modMouse_);
    return toolkit_.MsgBox(text, style, title);
}

void Form1::mnAbout_Click() { form2_.Show(*window_); }

void Form1::mnEnd_Click() {
    window_->Unload();
    toolkit_.End();
}

}  // namespace kalupa
