#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/toolkit/window_registry.h"
#include "platform/windows/instance_mutex.h"
#include "platform/windows/windows_headers.h"

namespace kalupa {

class Win32Window;

// WindowToolkit on plain Win32 and GDI. Made once, first thing in main. The
// end of the Windows session unloads the open windows, raising their Unload
// events, before the program ends.
class Win32Toolkit final : public WindowToolkit {
public:
    static constexpr const wchar_t* kWindowClass = L"KalupaWindow";

    explicit Win32Toolkit(ProgramFacts facts);
    ~Win32Toolkit() override;

    std::unique_ptr<Window> CreateWindow(const WindowStyle& style) override;
    int MsgBox(std::string_view text, int style, std::string_view title) override;
    // A warning box owned by no window, so that it has a taskbar button of its
    // own: the gauge has none, and a box that could not come to the front
    // (Windows keeps a program in the background from taking the foreground)
    // can still be found. It asks for the foreground no more than any new
    // window does. The program's windows take no input while it is open, as
    // under its other boxes, so that a save tried again meanwhile does not
    // stack a second box on the first.
    void TellNotSaved(UnsavedSetting what, const std::string& settingsPath) override;
    std::string AppPath() override;
    bool PrevInstance() override;
    std::vector<MonitorArea> Monitors() override;
    std::string Dir(const std::string& path) override;
    void End() override;

    // Runs the message loop until End; 0 at once when End came first.
    int Run();
    bool Ended() const { return windows_.Ended(); }
    // Delivers messages until done() holds or the program ends; the dialog
    // keys (Enter, Esc, Tab) go to dialog.
    void RunMessagesUntil(const std::function<bool()>& done, HWND dialog);

    // Device pixels per logical pixel for window positions and the screen:
    // the system's DPI over 96, one figure for the whole virtual screen, so
    // that a position saved in twips comes back to the same pixel.
    double PositionScale() const;

    void Register(Win32Window* window) { windows_.Register(window); }
    void Unregister(Win32Window* window) { windows_.Unregister(window); }
    void UnloadAll();
    void EndIfNoWindowIsLoaded();

private:
    WindowRegistry<Win32Window> windows_;
    std::unique_ptr<InstanceMutex> mutex_;
};

// The text of the box TellNotSaved shows: what was lost, and the file that
// could not be written, named as Windows names files.
std::string NotSavedText(UnsavedSetting what, const std::string& settingsPath);

// The folder of the program file at path, with "/" for "\", without a
// trailing "/" except at a drive's root ("C:/").
std::string FolderOfProgram(std::string path);

}  // namespace kalupa
