/*
 * Checks how OwnedControls keeps, finds and destroys a window's controls, using fakes whose
 * destructors write a name to a shared log. The log is reached through the global pointer gone,
 * which the fixture aims at its own vector for the length of one test, so a fake must be destroyed
 * while that fixture lives. The tests hand controls over as unique_ptrs, then look them up by
 * point, press them, stop the timers or end the container. The last test compares the order of the
 * names left in the log.
 */
#include "platform/toolkit/owned_controls.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>


namespace kalupa {
namespace {


// Controls that say when they go, and a timer that says when it stops, so
// that the order a window's controls go in can be seen.
std::vector<std::string>* gone = nullptr;

struct FakeShape final : Shape {
    ~FakeShape() override { gone->push_back("shape"); }
    int Width() const override { return 0; }
    void SetWidth(int) override {}
};

struct FakeButton final : Button {
    ~FakeButton() override { gone->push_back("button"); }
};

struct FakeTimer final : Timer {
    // The flag is read at destruction, so the entry tells whether Stop ran beforehand, not merely
    // that the timer went.
    ~FakeTimer() override { gone->push_back(stopped ? "stopped timer" : "running timer"); }
    void Stop() { stopped = true; }
    bool stopped = false;
};

struct FakeMenu final : Menu {
    ~FakeMenu() override { gone->push_back("menu"); }
    // A reference must be returned and there is no item to refer to, so a test that adds one fails
    // with this exception.
    MenuItem& AddItem(std::string_view) override { throw std::logic_error("no items"); }
};

struct FakeFileList final : FileList {
    ~FakeFileList() override { gone->push_back("file list"); }
    void SetPath(const std::string&) override {}
    void Refresh() override {}
    int ListCount() const override { return 0; }
    std::string List(int) const override { return ""; }
};

struct GoingLabel final : Label {
    GoingLabel(int index, PixelRect box) : index_(index), box_(box) {}
    ~GoingLabel() override { gone->push_back("label"); }
    void SetCaption(std::string_view) override {}
    void SetForeColor(Color) override {}
    // The box and index are given only to the constructor, so finding a label by point and telling
    // its handler the index depend on these two accessors.
    const PixelRect& Box() const { return box_; }
    int Index() const { return index_; }

private:
    int index_;
    PixelRect box_;
};

using Controls = OwnedControls<GoingLabel, FakeShape, FakeButton, FakeTimer, FakeMenu>;

class OwnedControlsTest : public ::testing::Test {
protected:
    OwnedControlsTest() { gone = &gone_; }
    // A test body's locals are destroyed before this runs, so their destructors still find the
    // log; a fake that outlived the fixture would write through null.
    ~OwnedControlsTest() override { gone = nullptr; }
    // One of each, made in the order a form makes them.
    void MakeOneOfEach(Controls& controls) {
        controls.AddShape(std::make_unique<FakeShape>());
        controls.AddLabel(std::make_unique<GoingLabel>(0, PixelRect{0, 0, 10, 10}));
        controls.AddButton(std::make_unique<FakeButton>());
        controls.AddTimer(std::make_unique<FakeTimer>());
        controls.AddFileList(std::make_unique<FakeFileList>());
        controls.AddMenu(std::make_unique<FakeMenu>());
    }
    std::vector<std::string> gone_;
};

TEST_F(OwnedControlsTest, WhatIsAddedIsKeptInOrderWhereWhatDrawsItHoldsOnToIt) {
    Controls controls;
    // Both references are taken before anything is added, so the size checks below pass only if
    // they name the live lists; a copy made here would stay empty.
    const auto& labels = controls.Labels();
    const auto& shapes = controls.Shapes();
    GoingLabel& first = controls.AddLabel(std::make_unique<GoingLabel>(3, PixelRect{0, 0, 5, 5}));
    GoingLabel& second = controls.AddLabel(std::make_unique<GoingLabel>(4, PixelRect{5, 0, 5, 5}));
    FakeShape& bar = controls.AddShape(std::make_unique<FakeShape>());
    FakeButton& button = controls.AddButton(std::make_unique<FakeButton>());
    FakeTimer& timer = controls.AddTimer(std::make_unique<FakeTimer>());
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].get(), &first);
    EXPECT_EQ(labels[1].get(), &second);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].get(), &bar);
    ASSERT_EQ(controls.Buttons().size(), 1u);
    EXPECT_EQ(controls.Buttons()[0].get(), &button);
    ASSERT_EQ(controls.Timers().size(), 1u);
    EXPECT_EQ(controls.Timers()[0].get(), &timer);
    // The first box covers x 0 to 4 and the second 5 to 9, so 7 falls in the second and 11 is past
    // both.
    EXPECT_EQ(controls.TextAt(7, 2), &second);
    EXPECT_EQ(controls.TextAt(11, 2), nullptr);
}

TEST_F(OwnedControlsTest, PressesGoToTheTextsTheControlsHold) {
    Controls controls;
    GoingLabel& label = controls.AddLabel(std::make_unique<GoingLabel>(7, PixelRect{20, 10, 30, 12}));
    int pressedIndex = -1;
    MouseEvent pressed;
    int doubleClicked = -1;
    label.OnMouseDown = [&](int index, const MouseEvent& event) {
        pressedIndex = index;
        pressed = event;
    };
    label.OnDblClick = [&](int index) { doubleClicked = index; };
    // The box starts at 20,10, so the window's point 25,15 reaches the handler as 5,5, with button
    // and shift unchanged.
    EXPECT_TRUE(controls.PressText(25, 15, {kButtonMiddle, kAltMask, 25, 15}));
    EXPECT_EQ(pressedIndex, 7);
    EXPECT_EQ(pressed.button, kButtonMiddle);
    EXPECT_EQ(pressed.shift, kAltMask);
    EXPECT_FLOAT_EQ(pressed.x, 5);
    EXPECT_FLOAT_EQ(pressed.y, 5);
    // The box spans x 20 to 49 and y 10 to 21, so this is its last pixel; the misses below are one
    // pixel beyond its right and left edges.
    EXPECT_TRUE(controls.DoubleClickText(49, 21));
    EXPECT_EQ(doubleClicked, 7);
    EXPECT_FALSE(controls.PressText(50, 21, {kButtonLeft, 0, 50, 21}));
    EXPECT_FALSE(controls.DoubleClickText(19, 10));
}

TEST_F(OwnedControlsTest, StoppedTimersStayWithTheWindow) {
    Controls controls;
    FakeTimer& first = controls.AddTimer(std::make_unique<FakeTimer>());
    FakeTimer& second = controls.AddTimer(std::make_unique<FakeTimer>());
    controls.StopTimers();
    EXPECT_TRUE(first.stopped);
    EXPECT_TRUE(second.stopped);
    EXPECT_EQ(controls.Timers().size(), 2u);
    EXPECT_TRUE(gone_.empty()) << "stopping is not dropping";
}

TEST_F(OwnedControlsTest, TheTimersGoFirstAndStoppedThenTheRest) {
    // A tick reaches for the window's texts and bars, so no timer outlives them.
    struct Way {
        const char* name;
        // A plain function pointer takes only lambdas without captures, which is why the third way
        // writes its marker through gone and not gone_.
        void (*end)(std::unique_ptr<Controls>&);
    };
    const Way ways[] = {
        {"cleared", [](std::unique_ptr<Controls>& controls) { controls->Clear(); }},
        {"destroyed", [](std::unique_ptr<Controls>& controls) { controls.reset(); }},
        {"timers dropped, then destroyed",
         [](std::unique_ptr<Controls>& controls) {
             controls->DropTimers();
             // The marker separates what DropTimers destroyed from what the destructor did; a
             // timer merely stopped by DropTimers would be logged after it.
             gone->push_back("(timers dropped)");
             controls.reset();
         }},
    };
    // Not simply the reverse of the order in MakeOneOfEach: the file list is added after the
    // shape, label and button, yet goes last.
    const std::vector<std::string> rest{"menu", "button", "label", "shape", "file list"};
    for (const Way& way : ways) {
        gone_.clear();
        auto controls = std::make_unique<Controls>();
        MakeOneOfEach(*controls);
        way.end(controls);
        std::vector<std::string> expected{"stopped timer"};
        if (way.end == ways[2].end) expected.push_back("(timers dropped)");
        expected.insert(expected.end(), rest.begin(), rest.end());
        EXPECT_EQ(gone_, expected) << way.name;
        // Only the cleared way leaves a container to inspect; the other two have reset the pointer
        // to null.
        if (controls) {
            EXPECT_TRUE(controls->Labels().empty()) << way.name;
            EXPECT_TRUE(controls->Timers().empty()) << way.name;
        }
    }
}

}  // namespace
}  // namespace kalupa
