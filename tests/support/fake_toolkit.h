#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window_toolkit.h"

namespace kalupa::testing {

class FakeToolkit;

// Controls that keep what was set on them.
class FakeLabel : public Label {
public:
    FakeLabel(int index, const LabelStyle& style) : index(index), style(style), caption(style.caption),
                                                    foreColor(style.foreColor) {}
    void SetCaption(std::string_view text) override { caption = std::string(text); }
    void SetForeColor(Color color) override { foreColor = color; }

    void RaiseDblClick() { if (OnDblClick) OnDblClick(index); }
    void RaiseMouseDown(const MouseEvent& event) { if (OnMouseDown) OnMouseDown(index, event); }

    int index;
    LabelStyle style;
    std::string caption;
    Color foreColor;
};

class FakeShape : public Shape {
public:
    FakeShape(int index, const ShapeStyle& style) : index(index), style(style), width(style.box.width) {}
    int Width() const override { return width; }
    void SetWidth(int value) override {
        width = value;
        ++widthSets;
    }
    int index;
    ShapeStyle style;
    int width;
    int widthSets = 0;
};

class FakeButton : public Button {
public:
    explicit FakeButton(const ButtonStyle& style) : style(style) {}
    void Click() { if (OnClick) OnClick(); }
    ButtonStyle style;
};

// Lists a scripted set of file names; Refresh takes the current script.
class FakeFileList : public FileList {
public:
    void SetPath(const std::string& folder) override { path = folder; }
    void Refresh() override { listed = files; }
    int ListCount() const override { return static_cast<int>(listed.size()); }
    std::string List(int index) const override {
        return index >= 0 && index < ListCount() ? listed[index] : std::string();
    }
    std::string path;
    std::string patterns;
    std::vector<std::string> files;   // what the folder holds now
    std::vector<std::string> listed;  // what the last Refresh saw
};

class FakeTimer : public Timer {
public:
    void Fire() { if (OnTimer) OnTimer(); }
    int interval = 0;
};

class FakeMenuItem : public MenuItem {
public:
    explicit FakeMenuItem(std::string_view text) : caption(text) {}
    void SetCaption(std::string_view text) override { caption = std::string(text); }
    std::string caption;
};

class FakeMenu : public Menu {
public:
    explicit FakeMenu(std::string_view text) : caption(text) {}
    MenuItem& AddItem(std::string_view text) override {
        items.push_back(std::make_unique<FakeMenuItem>(text));
        return *items.back();
    }
    // The item whose caption is text, or null.
    FakeMenuItem* Find(std::string_view text);
    std::string caption;
    std::vector<std::unique_ptr<FakeMenuItem>> items;
};

class FakeWindow : public Window {
public:
    FakeWindow(FakeToolkit& toolkit, const WindowStyle& style) : toolkit(toolkit), style(style) {}
    ~FakeWindow() override;

    void Show() override;
    void ShowModal(Window& owner) override;
    void Hide() override { visible = false; }
    void Unload() override;
    bool Loaded() const override { return loaded; }
    bool Visible() const override { return visible; }
    void SetFocus() override { ++focusCalls; }
    void Move(double newLeft, double newTop) override;
    void Move(double newLeft, double newTop, double newWidth, double newHeight) override;
    float Left() const override { return left; }
    float Top() const override { return top; }
    WindowHandle Handle() override { return reinterpret_cast<WindowHandle>(this); }
    bool SetPicture(const std::string& path) override;
    void PopupMenu(Menu& menu) override;
    Label& AddLabel(int index, const LabelStyle& labelStyle) override;
    Shape& AddShape(int index, const ShapeStyle& shapeStyle) override;
    Button& AddButton(const ButtonStyle& buttonStyle) override;
    Timer& AddTimer(int intervalMilliseconds) override;
    FileList& AddFileList(const std::string& patterns) override;
    Menu& AddMenu(std::string_view caption) override;

    void RaiseDblClick() { if (OnDblClick) OnDblClick(); }
    void RaiseMouseDown(const MouseEvent& event) { if (OnMouseDown) OnMouseDown(event); }
    void RaiseDisplayChange() { if (OnDisplayChange) OnDisplayChange(); }

    FakeToolkit& toolkit;
    WindowStyle style;
    bool loaded = true;
    bool visible = false;
    bool modal = false;
    Window* owner = nullptr;
    int focusCalls = 0;
    int unloads = 0;
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    // Every Move, as "left,top" or "left,top,width,height".
    std::vector<std::string> moves;
    std::string picture;  // the path of the picture shown, "" for none
    std::vector<std::string> pictureAttempts;
    std::vector<std::unique_ptr<FakeLabel>> labels;  // in creation order
    std::vector<std::unique_ptr<FakeShape>> shapes;
    std::vector<std::unique_ptr<FakeButton>> buttons;
    std::vector<std::unique_ptr<FakeTimer>> timers;
    std::vector<std::unique_ptr<FakeFileList>> fileLists;
    std::vector<std::unique_ptr<FakeMenu>> menus;
    int popups = 0;
    std::vector<std::string> popupCaptions;  // item captions at each popup
};

// A message box that was shown.
struct ShownMessage {
    std::string text;
    int style;
    std::string title;
};

// The toolkit for tests: windows that record what is set on them, scripted
// program facts and answers.
class FakeToolkit : public WindowToolkit {
public:
    FakeToolkit() : WindowToolkit({1, 4, "1.4.0.1", "the test build"}) {}

    std::unique_ptr<Window> CreateWindow(const WindowStyle& style) override;
    int MsgBox(std::string_view text, int style, std::string_view title) override;
    // Told as a message box tells it, whileMessage running meanwhile.
    void TellNotSaved(UnsavedSetting what, const std::string& settingsPath) override {
        notSaved.emplace_back(what, settingsPath);
        if (whileMessage) whileMessage();
    }
    std::string AppPath() override { return appPath; }
    bool PrevInstance() override { return prevInstance; }
    std::vector<MonitorArea> Monitors() override { return monitors; }
    std::string Dir(const std::string& path) override;
    void End() override { ++ends; }

    std::string appPath = "/tmp";
    bool prevInstance = false;
    std::vector<MonitorArea> monitors{{0, 0, 1024 * 15, 768 * 15, true}};
    // Picture files that fail to load, by path.
    std::vector<std::string> badPictures;
    // Answers of MsgBox in turn; vbNo once they run out.
    std::deque<int> answers;
    std::vector<ShownMessage> messages;
    // What TellNotSaved was told, in turn.
    std::vector<std::pair<UnsavedSetting, std::string>> notSaved;
    // The menu caption PopupMenu picks, "" for none (the menu is dismissed).
    std::string menuChoice;
    // Runs while a window is shown modally, before ShowModal returns.
    std::function<void(FakeWindow&)> whileModal;
    // Runs while a popup menu is open, before the choice is made.
    std::function<void()> whileMenu;
    // Runs while a message box is shown, before it is answered.
    std::function<void()> whileMessage;
    std::vector<FakeWindow*> windows;
    int ends = 0;
};

}  // namespace kalupa::testing
