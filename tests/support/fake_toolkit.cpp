/*
 * Implements windows and a toolkit that run without a screen. CreateWindow gives the caller a
 * FakeWindow that refers back to its toolkit, and the toolkit lists it in windows so tests can
 * reach it. Windows store what is done to them and ask the toolkit for scripted outcomes: bad
 * pictures, the menu choice, and hooks that run where a real dialog, menu or message box would
 * wait for the user.
 */
#include "tests/support/fake_toolkit.h"

#include <algorithm>
#include <filesystem>

namespace kalupa::testing {
namespace {

// The cast drops the fraction toward zero, so {10.9, -3.5} gives "10,-3".
std::string MoveText(std::initializer_list<double> values) {
    std::string text;
    for (double value : values) {
        if (!text.empty()) text += ',';
        text += std::to_string(static_cast<long long>(value));
    }
    return text;
}

}  // namespace

FakeMenuItem* FakeMenu::Find(std::string_view text) {
    for (auto& item : items)
        if (item->caption == text) return item.get();
    return nullptr;
}

// The toolkit holds plain pointers, so a window takes itself off the list as it dies; the toolkit
// must therefore outlive its windows.
FakeWindow::~FakeWindow() { std::erase(toolkit.windows, this); }

void FakeWindow::Show() {
    loaded = true;
    visible = true;
}

void FakeWindow::ShowModal(Window& ownerWindow) {
    loaded = true;
    visible = true;
    modal = true;
    owner = &ownerWindow;
    // Stands in for the modal loop: the hook sees modal as true, and ShowModal returns as soon as
    // it is done.
    if (toolkit.whileModal) toolkit.whileModal(*this);
    modal = false;
}

void FakeWindow::Unload() {
    // A second Unload does nothing, so unloads and OnUnload count once per load. The handler runs
    // while loaded is still true.
    if (!loaded) return;
    ++unloads;
    if (OnUnload) OnUnload();
    loaded = false;
    visible = false;
}

void FakeWindow::Move(double newLeft, double newTop) {
    left = static_cast<float>(newLeft);
    top = static_cast<float>(newTop);
    moves.push_back(MoveText({newLeft, newTop}));
}

void FakeWindow::Move(double newLeft, double newTop, double newWidth, double newHeight) {
    left = static_cast<float>(newLeft);
    top = static_cast<float>(newTop);
    width = static_cast<float>(newWidth);
    height = static_cast<float>(newHeight);
    moves.push_back(MoveText({newLeft, newTop, newWidth, newHeight}));
}

bool FakeWindow::SetPicture(const std::string& path) {
    pictureAttempts.push_back(path);
    auto& bad = toolkit.badPictures;
    // A refused path is still listed in pictureAttempts, and the earlier picture stays.
    if (std::find(bad.begin(), bad.end(), path) != bad.end()) return false;
    picture = path;
    return true;
}

void FakeWindow::PopupMenu(Menu& menu) {
    ++popups;
    // Holds only for menus made by AddMenu, which are FakeMenu objects.
    auto& fakeMenu = static_cast<FakeMenu&>(menu);
    std::string captions;
    for (auto& item : fakeMenu.items) captions += (captions.empty() ? "" : "|") + item->caption;
    popupCaptions.push_back(captions);
    if (toolkit.whileMenu) toolkit.whileMenu();
    // menuChoice is looked up after the hook, so whileMenu can still set it. A caption that
    // matches no item clicks nothing.
    if (FakeMenuItem* chosen = fakeMenu.Find(toolkit.menuChoice); chosen && chosen->OnClick) chosen->OnClick();
}

Label& FakeWindow::AddLabel(int index, const LabelStyle& labelStyle) {
    // Each control has its own allocation, so the returned reference stays valid when the vector
    // grows. The other Add methods rely on this too.
    labels.push_back(std::make_unique<FakeLabel>(index, labelStyle));
    return *labels.back();
}

Shape& FakeWindow::AddShape(int index, const ShapeStyle& shapeStyle) {
    shapes.push_back(std::make_unique<FakeShape>(index, shapeStyle));
    return *shapes.back();
}

Button& FakeWindow::AddButton(const ButtonStyle& buttonStyle) {
    buttons.push_back(std::make_unique<FakeButton>(buttonStyle));
    return *buttons.back();
}

Timer& FakeWindow::AddTimer(int intervalMilliseconds) {
    timers.push_back(std::make_unique<FakeTimer>());
    timers.back()->interval = intervalMilliseconds;
    return *timers.back();
}

FileList& FakeWindow::AddFileList(const std::string& patterns) {
    fileLists.push_back(std::make_unique<FakeFileList>());
    fileLists.back()->patterns = patterns;
    return *fileLists.back();
}

Menu& FakeWindow::AddMenu(std::string_view caption) {
    menus.push_back(std::make_unique<FakeMenu>(caption));
    return *menus.back();
}

std::unique_ptr<Window> FakeToolkit::CreateWindow(const WindowStyle& style) {
    auto window = std::make_unique<FakeWindow>(*this, style);
    windows.push_back(window.get());
    return window;
}

int FakeToolkit::MsgBox(std::string_view text, int style, std::string_view title) {
    messages.push_back({std::string(text), style, std::string(title)});
    // Runs after the message is stored and before answers is read, so the hook can inspect the one
    // and fill the other.
    if (whileMessage) whileMessage();
    if (answers.empty()) return vbNo;
    int answer = answers.front();
    answers.pop_front();
    return answer;
}

std::string FakeToolkit::Dir(const std::string& path) {
    std::error_code error;
    // The error code overload keeps a bad path from throwing; a missing file or a folder gives "".
    if (!std::filesystem::is_regular_file(path, error)) return "";
    return std::filesystem::path(path).filename().string();
}

}  // namespace kalupa::testing
