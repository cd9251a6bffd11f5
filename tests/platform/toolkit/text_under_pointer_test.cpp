#include "platform/toolkit/text_under_pointer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalupa {
namespace {

// A toolkit's text as the core sees it: its box and its index in its array.
class FakeLabel final : public Label {
public:
    FakeLabel(int index, PixelRect box) : index_(index), box_(box) {}
    void SetCaption(std::string_view caption) override { caption_ = caption; }
    void SetForeColor(Color) override {}
    const PixelRect& Box() const { return box_; }
    int Index() const { return index_; }

private:
    int index_;
    PixelRect box_;
    std::string caption_;
};

// What a text heard: the index and the press at its place in the text.
struct Heard {
    int index = -1;
    MouseEvent event;
};

class TextUnderPointer : public ::testing::Test {
protected:
    TextUnderPointer() {
        // Two texts side by side, and a third drawn after them over both,
        // as the gauge's layout never does but a skin's could.
        Add(0, {10, 5, 20, 10});
        Add(1, {30, 5, 20, 10});
        Add(2, {25, 12, 10, 10});
    }
    void Add(int index, PixelRect box) {
        labels_.push_back(std::make_unique<FakeLabel>(index, box));
        FakeLabel& label = *labels_.back();
        label.OnMouseDown = [this](int i, const MouseEvent& event) { pressed_ = Heard{i, event}; };
        label.OnDblClick = [this](int i) { doubleClicked_ = i; };
    }
    std::vector<std::unique_ptr<FakeLabel>> labels_;
    std::optional<Heard> pressed_;
    std::optional<int> doubleClicked_;
};

TEST_F(TextUnderPointer, APointIsInABoxFromItsTopLeftToJustBeforeItsBottomRight) {
    struct Case {
        int x;
        int y;
        int index;  // -1: no text there
    };
    const Case cases[] = {
        {10, 5, 0},   {29, 11, 0},  {9, 5, -1},   {10, 4, -1},  {20, 15, -1}, {30, 5, 1},
        {49, 14, 1},  {50, 14, -1}, {0, 0, -1},   {-5, -5, -1}, {100, 100, -1},
        // Where the third text lies over the first two, it is on top.
        {25, 12, 2},  {30, 14, 2},  {34, 21, 2},  {24, 12, 0},  {35, 12, 1},  {34, 22, -1},
    };
    for (const Case& row : cases) {
        FakeLabel* found = TextAt(labels_, row.x, row.y);
        EXPECT_EQ(found ? found->Index() : -1, row.index) << row.x << "," << row.y;
    }
}

TEST_F(TextUnderPointer, ABoxWithoutWidthOrHeightHoldsNoPoint) {
    std::vector<std::unique_ptr<FakeLabel>> empty;
    empty.push_back(std::make_unique<FakeLabel>(0, PixelRect{10, 10, 0, 5}));
    empty.push_back(std::make_unique<FakeLabel>(1, PixelRect{10, 10, 5, 0}));
    for (int x : {9, 10, 11})
        for (int y : {9, 10, 11}) EXPECT_EQ(TextAt(empty, x, y), nullptr) << x << "," << y;
    EXPECT_EQ(TextAt(std::vector<std::unique_ptr<FakeLabel>>{}, 0, 0), nullptr);
}

TEST_F(TextUnderPointer, APressGoesToTheTextUnderItAtItsPlaceInTheText) {
    ASSERT_TRUE(PressText(labels_, 33, 8, {kButtonRight, kShiftMask | kCtrlMask, 33.5, 8.25}));
    ASSERT_TRUE(pressed_);
    EXPECT_EQ(pressed_->index, 1);
    EXPECT_EQ(pressed_->event.button, kButtonRight);
    EXPECT_EQ(pressed_->event.shift, kShiftMask | kCtrlMask);
    EXPECT_FLOAT_EQ(pressed_->event.x, 3.5f) << "from the text's left, finer than a pixel";
    EXPECT_FLOAT_EQ(pressed_->event.y, 3.25f);

    pressed_.reset();
    ASSERT_TRUE(PressText(labels_, 26, 13, {kButtonLeft, 0, 26, 13}));
    ASSERT_TRUE(pressed_);
    EXPECT_EQ(pressed_->index, 2) << "the text on top";
    EXPECT_FLOAT_EQ(pressed_->event.x, 1);
    EXPECT_FLOAT_EQ(pressed_->event.y, 1);
}

TEST_F(TextUnderPointer, APressBesideEveryTextIsTheWindows) {
    EXPECT_FALSE(PressText(labels_, 5, 5, {kButtonLeft, 0, 5, 5}));
    EXPECT_FALSE(DoubleClickText(labels_, 5, 5));
    EXPECT_FALSE(pressed_);
    EXPECT_FALSE(doubleClicked_);
}

TEST_F(TextUnderPointer, ADoubleClickGoesToTheTextUnderIt) {
    ASSERT_TRUE(DoubleClickText(labels_, 12, 6));
    EXPECT_EQ(doubleClicked_, 0);
    EXPECT_FALSE(pressed_) << "a double-click is no press";
    ASSERT_TRUE(DoubleClickText(labels_, 30, 20));
    EXPECT_EQ(doubleClicked_, 2);
}

TEST_F(TextUnderPointer, ATextWithoutAHandlerStillTakesThePress) {
    // A text the program hangs nothing on is no hole through to the window.
    labels_[0]->OnMouseDown = nullptr;
    labels_[0]->OnDblClick = nullptr;
    EXPECT_TRUE(PressText(labels_, 12, 6, {kButtonLeft, 0, 12, 6}));
    EXPECT_TRUE(DoubleClickText(labels_, 12, 6));
    EXPECT_FALSE(pressed_);
    EXPECT_FALSE(doubleClicked_);
}

}  // namespace
}  // namespace kalupa
