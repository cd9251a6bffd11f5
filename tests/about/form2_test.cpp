/*
 * Checks the About box against fake services and a fake toolkit. Show is modal, so the box is
 * examined inside whileModal, a callback that has to be set before Show is called. Each callback
 * ends by closing its box, once with the OK button and once with Unload, and what the services
 * recorded is compared after Show has returned.
 */
#include "about/form2.h"

#include <gtest/gtest.h>

#include "tests/support/fake_services.h"
#include "tests/support/fake_toolkit.h"

namespace kalupa::testing {
namespace {

class AboutTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared below, so services and toolkit have to stay
    // ahead of owner and about, which are made from them.
    AboutTest() : owner(toolkit.CreateWindow(WindowStyle{})), about(services, toolkit) {}
    FakeServices services;
    FakeToolkit toolkit;
    std::unique_ptr<Window> owner;
    Form2 about;
};

// A control's box against its place in the layout as drawn, in twips; inside
// the window a pixel is 15 twips.
void ExpectBoxInTwips(const PixelRect& box, int left, int top, int width, int height, const char* name) {
    // The division drops any remainder, so the figures passed in should be multiples of 15 to be
    // checked exactly: 2535 twips are 169 pixels, 255 are 17.
    EXPECT_EQ(box.left, left / 15) << name;
    EXPECT_EQ(box.top, top / 15) << name;
    EXPECT_EQ(box.width, width / 15) << name;
    EXPECT_EQ(box.height, height / 15) << name;
}

TEST_F(AboutTest, LaysOutTitleVersionNoteAndButton) {
    // Kept outside the callback because the handle is needed for the comparison after Show, when
    // the box is closed.
    WindowHandle boxHandle = nullptr;
    toolkit.whileModal = [&](FakeWindow& box) {
        boxHandle = box.Handle();
        EXPECT_EQ(box.style.caption, "About...");
        EXPECT_EQ(box.style.border, BorderStyle::FixedToolWindow);
        EXPECT_TRUE(box.style.controlBox);
        EXPECT_FALSE(box.style.showInTaskbar);
        EXPECT_EQ(box.style.clientWidthTwips, 2715);
        EXPECT_EQ(box.style.clientHeightTwips, 645);
        EXPECT_TRUE(box.style.centerOnOwner);
        EXPECT_EQ(box.style.backColor, 0xFFFFFF);
        EXPECT_EQ(box.owner, owner.get());
        // A failed ASSERT leaves only this callback, not the test; it keeps the indexing below
        // from reaching past the end of the list.
        ASSERT_EQ(box.labels.size(), 2u);
        // The title shows the major and minor version only.
        EXPECT_EQ(box.labels[0]->caption, "Zeb Kalupa 1.4");
        EXPECT_EQ(box.labels[0]->foreColor, 0xFF8080);
        EXPECT_TRUE(box.labels[0]->style.font.bold);
        EXPECT_DOUBLE_EQ(box.labels[0]->style.font.points, 9.75);
        ExpectBoxInTwips(box.labels[0]->style.box, 120, 45, 2535, 255, "title");
        ExpectBoxInTwips(box.labels[1]->style.box, 120, 345, 1695, 255, "build note");
        EXPECT_EQ(box.labels[1]->foreColor, 0x0000FF);
        EXPECT_EQ(box.labels[1]->caption, "the test build") << "the note the program was built with";
        ASSERT_EQ(box.buttons.size(), 1u);
        EXPECT_EQ(box.buttons[0]->style.caption, "OK");
        ExpectBoxInTwips(box.buttons[0]->style.box, 1905, 315, 735, 255, "OK button");
        EXPECT_TRUE(about.IsOpen());
        box.buttons[0]->Click();
    };
    about.Show(*owner);
    EXPECT_FALSE(about.IsOpen());
    // Exactly one call is expected. The four zeros carry no position or size, since the flags tell
    // the call to leave both alone, and the box is raised without being activated.
    EXPECT_EQ(services.CallsOf<SetWindowPosCall>(),
              (std::vector<SetWindowPosCall>{
                  {boxHandle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE}}));
}

TEST_F(AboutTest, EachShowingLoadsAFreshBox) {
    // Closes the box without its button, so that Show can return and be called again.
    toolkit.whileModal = [&](FakeWindow& box) { box.Unload(); };
    about.Show(*owner);
    about.Show(*owner);
    // Each box is made topmost as it loads.
    EXPECT_EQ(services.CallsOf<SetWindowPosCall>().size(), 2u);
    about.Unload();  // closing a closed box does nothing
    EXPECT_FALSE(about.IsOpen());
}

}  // namespace
}  // namespace kalupa::testing
