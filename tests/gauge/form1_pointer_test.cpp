/*
 * Raises mouse presses and menu choices on the form and checks what it then asks of the system,
 * shows in boxes and writes to its settings. The fake services log their calls and the fake
 * toolkit records boxes and popups, while the settings go to a real file in a temporary folder.
 * Answers, menu choices and callbacks are set before the press or click, because the menu and its
 * boxes have run by the time that call returns.
 */
#include <gtest/gtest.h>

#include "platform/profile/profile_file.h"
#include "tests/gauge/gauge_fixture.h"

namespace kalupa::testing {
namespace {

class PointerTest : public GaugeTest {
protected:
    // The rig has already built the form when this runs. Emptying the log last leaves each test
    // with only the calls it provokes itself.
    PointerTest() {
        form->Load();
        form->Show();
        services.calls.clear();
    }
    MouseEvent Press(std::int16_t button, std::int16_t shift = 0) { return {button, shift, 3, 4}; }
    std::string Setting(const char* key) {
        return ParseProfileValue(ReadFile("Kalupa.ini"), "Kalupa", key).value_or("<none>");
    }
    // A drag hands the move to the system as a press on the title bar.
    std::vector<ServiceCall> Drag() {
        // The order counts: the pressed window holds the mouse capture, and the system's own move
        // can't follow the pointer until that is released.
        return {ReleaseCaptureCall{}, SendMessageACall{window->Handle(), WM_NCLBUTTONDOWN, HTCAPTION, 0}};
    }
};

TEST_F(PointerTest, ALeftPressAnywhereDragsWhateverKeysAreHeld) {
    struct Case {
        const char* where;
        std::function<void(const MouseEvent&)> press;
        std::int16_t shift;
    };
    const Case cases[] = {
        {"background", [this](const MouseEvent& e) { window->RaiseMouseDown(e); }, 0},
        {"caption", [this](const MouseEvent& e) { Label1(1).RaiseMouseDown(e); }, 0},
        {"value text", [this](const MouseEvent& e) { Label2(3).RaiseMouseDown(e); }, 0},
        {"with Shift", [this](const MouseEvent& e) { window->RaiseMouseDown(e); }, kShiftMask},
        {"with Ctrl", [this](const MouseEvent& e) { Label2(0).RaiseMouseDown(e); }, kCtrlMask},
    };
    for (const Case& row : cases) {
        // The whole log is compared below, so calls left from the row before would fail this one.
        services.calls.clear();
        row.press(Press(kButtonLeft, row.shift));
        EXPECT_EQ(services.calls, Drag()) << row.where;
    }
}

TEST_F(PointerTest, AMiddlePressDoesNothing) {
    window->RaiseMouseDown(Press(kButtonMiddle));
    Label1(0).RaiseMouseDown(Press(kButtonMiddle));
    EXPECT_TRUE(services.calls.empty());
    EXPECT_EQ(window->popups, 0);
    EXPECT_TRUE(toolkit.messages.empty());
}

TEST_F(PointerTest, TheMenuCarriesTheUserName) {
    window->RaiseMouseDown(Press(kButtonRight));
    ASSERT_EQ(window->popupCaptions.size(), 1u);
    EXPECT_EQ(window->popupCaptions[0],
              "alice のﾛｸﾞｵﾌ(&L)...|Windows の終了(&U)...|-|&About...|終了(&E)");
    EXPECT_EQ(Menu().caption, "右クリ");
    // The name is asked for into a 128-byte buffer.
    const auto askedForTheName = services.CallsOf<GetUserNameACall>();
    // Without this, the loop below would pass on an empty list.
    ASSERT_FALSE(askedForTheName.empty());
    for (const auto& call : askedForTheName) EXPECT_EQ(call, GetUserNameACall{128});

    // With no name to be had, the caption loses the joining " の" as well as the name.
    services.userName.reset();
    Label2(1).RaiseMouseDown(Press(kButtonRight));
    EXPECT_EQ(window->popupCaptions[1], "ﾛｸﾞｵﾌ(&L)...|Windows の終了(&U)...|-|&About...|終了(&E)");

    // The longest name that fits the 128-byte buffer.
    services.userName = std::string(127, 'n');
    window->RaiseMouseDown(Press(kButtonRight));
    EXPECT_EQ(Menu().items[0]->caption, std::string(127, 'n') + " のﾛｸﾞｵﾌ(&L)...");
}

TEST_F(PointerTest, NoOnEitherQuestionDoesAndWritesNothing) {
    std::string before = ReadFile("Kalupa.ini");
    for (const char* item : {"alice のﾛｸﾞｵﾌ(&L)...", "Windows の終了(&U)..."}) {
        toolkit.menuChoice = item;
        // One answer for the one question each item asks; the messages are not cleared between
        // items, so both are checked by index after the loop.
        toolkit.answers = {vbNo};
        services.calls.clear();
        window->RaiseMouseDown(Press(kButtonRight));
        EXPECT_TRUE(services.CallsOf<ExitWindowsExCall>().empty()) << item;
        EXPECT_TRUE(services.CallsOf<WritePrivateProfileStringACall>().empty()) << item;
    }
    EXPECT_EQ(ReadFile("Kalupa.ini"), before);
    ASSERT_EQ(toolkit.messages.size(), 2u);
    EXPECT_EQ(toolkit.messages[0].text, "ログオフしますか？");
    EXPECT_EQ(toolkit.messages[0].title, "Windows のログオフ");
    EXPECT_EQ(toolkit.messages[0].style, 0x44);
    EXPECT_EQ(toolkit.messages[1].text, "Windows を終了しますか？");
    EXPECT_EQ(toolkit.messages[1].title, "Windows の終了");
    EXPECT_EQ(toolkit.messages[1].style, 0x44);
}

TEST_F(PointerTest, YesOnShutDownSavesThePositionFirst) {
    window->Move(1500, 4500);
    toolkit.answers = {vbYes};
    form->mnWinExit_Click();
    // Keeps only the writes and the exit from the log, in the order made; a save after the exit
    // might never happen, as the system may already be ending the program.
    std::vector<std::string> order;
    for (const ServiceCall& call : services.calls) {
        if (const auto* write = std::get_if<WritePrivateProfileStringACall>(&call)) order.push_back("save " + write->key);
        if (const auto* exit = std::get_if<ExitWindowsExCall>(&call)) order.push_back("exit " + std::to_string(exit->flags));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"save X", "save Y", "exit 1"}));
    EXPECT_EQ(Setting("X"), "1500");
    EXPECT_EQ(Setting("Y"), "4500");
    EXPECT_EQ(toolkit.messages.size(), 1u) << "a request that was taken needs no word";
}

TEST_F(PointerTest, YesOnLogOffAsksWithoutSaving) {
    toolkit.answers = {vbYes};
    form->mnLogOff_Click();
    EXPECT_EQ(services.CallsOf<ExitWindowsExCall>(), (std::vector<ExitWindowsExCall>{{EWX_LOGOFF, 0}}));
    EXPECT_TRUE(services.CallsOf<WritePrivateProfileStringACall>().empty());
}

TEST_F(PointerTest, ARequestThatFailsIsReportedInTheSessionsWords) {
    // Zero is how ExitWindowsEx reports failure.
    services.exitWindowsResult = 0;
    struct Case {
        void (Form1::*click)();
        const char* told;
    };
    for (Case row : {Case{&Form1::mnLogOff_Click, "refused 0"}, Case{&Form1::mnWinExit_Click, "refused 1"}}) {
        toolkit.messages.clear();
        toolkit.answers = {vbYes};
        (form.get()->*row.click)();
        // The question comes first and the report second; the number in the report matches the
        // flags of the request, 0 for log off and 1 for shut down.
        ASSERT_EQ(toolkit.messages.size(), 2u);
        EXPECT_EQ(toolkit.messages[1].style, vbInformation);
        EXPECT_EQ(toolkit.messages[1].text, row.told) << "the text of the request that was refused";
    }
}

TEST_F(PointerTest, AboutOpensModallyOverTheGaugeWhileTheTickRuns) {
    toolkit.menuChoice = "&About...";
    int ticksWhileOpen = 0;
    // Runs inside the press below, while the box is open; clicking its button is what closes it.
    toolkit.whileModal = [&](FakeWindow& about) {
        EXPECT_EQ(about.owner, window);
        Timer1().Fire();
        ++ticksWhileOpen;
        about.buttons.front()->Click();
    };
    services.resources = {33, 33, 33};
    window->RaiseMouseDown(Press(kButtonRight));
    // Shows that the callback ran at all, since its own check would otherwise be skipped
    // unnoticed.
    EXPECT_EQ(ticksWhileOpen, 1);
    EXPECT_EQ(Label2(0).caption, "33%");
    EXPECT_FALSE(form->about().IsOpen());
}

TEST_F(PointerTest, EndSavesAndStops) {
    window->Move(3000, 1500);
    toolkit.menuChoice = "終了(&E)";
    window->RaiseMouseDown(Press(kButtonRight));
    // Exactly one unload and one end: choosing the item must not run the closing steps twice.
    EXPECT_EQ(window->unloads, 1);
    EXPECT_EQ(toolkit.ends, 1);
    EXPECT_EQ(Setting("X"), "3000");
    EXPECT_EQ(Setting("Y"), "1500");
}

}  // namespace
}  // namespace kalupa::testing
