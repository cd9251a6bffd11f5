/*
 * Checks how the registry tracks windows by pointer and walks them to unload or save. The fixture
 * holds one registry and one event log; a fake window joins the registry in its constructor,
 * leaves it in its destructor and logs its unloading. Comparing the whole log shows both which
 * windows a walk reached and in what order. The tests own the windows, so a handler can destroy
 * one in the middle of a walk.
 */
#include "platform/toolkit/window_registry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kalupa {
namespace {

// A toolkit's window as the registry sees it: loaded until unloaded, with
// the events a form hangs on it. It registers itself as made and leaves as
// it goes, as both toolkits' windows do.
class FakeWindow {
public:
    FakeWindow(WindowRegistry<FakeWindow>& registry, std::string name, std::vector<std::string>& events)
        : registry_(registry), name_(std::move(name)), events_(events) {
        registry_.Register(this);
    }
    ~FakeWindow() { registry_.Unregister(this); }
    FakeWindow(const FakeWindow&) = delete;
    FakeWindow& operator=(const FakeWindow&) = delete;

    bool Loaded() const { return loaded_; }
    // The flag is cleared before the log and the handler, so a handler that calls back into Unload
    // finds nothing to do and each window logs at most one unload.
    void Unload() {
        if (!loaded_) return;
        loaded_ = false;
        events_.push_back("unload " + name_);
        if (OnUnload) OnUnload();
    }
    std::function<void()> OnUnload;
    std::function<void()> OnSessionSave;

private:
    WindowRegistry<FakeWindow>& registry_;
    std::string name_;
    std::vector<std::string>& events_;
    bool loaded_ = true;
};

class WindowRegistryTest : public ::testing::Test {
protected:
    std::unique_ptr<FakeWindow> Make(const std::string& name) {
        return std::make_unique<FakeWindow>(registry_, name, events_);
    }
    // The registry and the log outlive the windows, which are locals of a test body: a window's
    // destructor still calls the registry, and its events go into this vector by reference.
    WindowRegistry<FakeWindow> registry_;
    std::vector<std::string> events_;
};

TEST_F(WindowRegistryTest, WindowsAreRegisteredInTheOrderMadeUntilTheyGo) {
    auto gauge = Make("gauge");
    auto about = Make("about");
    EXPECT_EQ(registry_.Windows(), (std::vector<FakeWindow*>{gauge.get(), about.get()}));
    gauge.reset();
    EXPECT_EQ(registry_.Windows(), (std::vector<FakeWindow*>{about.get()}));
}

TEST_F(WindowRegistryTest, TheProgramEndsOnlyOnceNoWindowIsLoaded) {
    EXPECT_FALSE(registry_.AnyLoaded()) << "no window, none loaded";
    auto gauge = Make("gauge");
    auto about = Make("about");
    EXPECT_TRUE(registry_.AnyLoaded());
    gauge->Unload();
    EXPECT_TRUE(registry_.AnyLoaded()) << "the About box is still loaded";
    about->Unload();
    EXPECT_FALSE(registry_.AnyLoaded()) << "unloaded windows that still exist count for nothing";
    auto again = Make("again");
    EXPECT_TRUE(registry_.AnyLoaded());
    again.reset();
    EXPECT_FALSE(registry_.AnyLoaded());
}

TEST_F(WindowRegistryTest, TheEndComesOnce) {
    EXPECT_FALSE(registry_.Ended());
    EXPECT_TRUE(registry_.MarkEnded());
    EXPECT_TRUE(registry_.Ended());
    EXPECT_FALSE(registry_.MarkEnded()) << "a second end does nothing";
    EXPECT_TRUE(registry_.Ended());
}

TEST_F(WindowRegistryTest, UnloadAllUnloadsEveryLoadedWindowOnceInTheOrderMade) {
    auto gauge = Make("gauge");
    auto about = Make("about");
    auto box = Make("box");
    about->Unload();
    // Drops the entry that about's own Unload just wrote, so the log holds only what UnloadAll
    // causes.
    events_.clear();
    registry_.UnloadAll();
    EXPECT_EQ(events_, (std::vector<std::string>{"unload gauge", "unload box"}));
    EXPECT_FALSE(registry_.AnyLoaded());
    registry_.UnloadAll();
    EXPECT_EQ(events_.size(), 2u) << "nothing is unloaded twice";
}

TEST_F(WindowRegistryTest, AWindowAnUnloadDestroysIsSkipped) {
    // The gauge's unload closes the box it owns, and the box is gone before
    // its turn comes: it is neither unloaded again nor reached for.
    auto gauge = Make("gauge");
    auto box = Make("box");
    auto last = Make("last");
    // Runs inside UnloadAll, after "unload gauge" is logged. Capturing box by reference lets
    // reset() empty the test's own pointer, which destroys the window and takes it out of the
    // registry during the walk.
    gauge->OnUnload = [&] {
        box->Unload();
        box.reset();
    };
    registry_.UnloadAll();
    EXPECT_EQ(events_, (std::vector<std::string>{"unload gauge", "unload box", "unload last"}));
    EXPECT_EQ(registry_.Windows(), (std::vector<FakeWindow*>{gauge.get(), last.get()}));
}

TEST_F(WindowRegistryTest, SaveAllReachesTheLoadedWindowsOnly) {
    auto gauge = Make("gauge");
    auto unloaded = Make("unloaded");
    // Loaded but given no save handler. Calling an empty std::function throws, so SaveAll has to
    // pass over this window and still reach the box after it.
    auto silent = Make("silent");
    auto box = Make("box");
    unloaded->Unload();
    events_.clear();
    gauge->OnSessionSave = [&] { events_.push_back("save gauge"); };
    unloaded->OnSessionSave = [&] { events_.push_back("save unloaded"); };
    box->OnSessionSave = [&] { events_.push_back("save box"); };
    registry_.SaveAll();
    EXPECT_EQ(events_, (std::vector<std::string>{"save gauge", "save box"}));
    EXPECT_TRUE(gauge->Loaded()) << "a save leaves the windows as they are";
    EXPECT_TRUE(box->Loaded());
}

TEST_F(WindowRegistryTest, AWindowASaveDestroysIsSkipped) {
    auto gauge = Make("gauge");
    auto box = Make("box");
    gauge->OnSessionSave = [&] {
        events_.push_back("save gauge");
        // The box is registered after the gauge, so it goes before its turn; "save box" in the log
        // would mean its handler had still been called.
        box.reset();
    };
    box->OnSessionSave = [&] { events_.push_back("save box"); };
    registry_.SaveAll();
    EXPECT_EQ(events_, (std::vector<std::string>{"save gauge"}));
}

}  // namespace
}  // namespace kalupa
