#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/owned_controls.h"
#include "platform/win32/win32_controls.h"
#include "platform/win32/win32_label.h"
#include "platform/win32/win32_shape.h"
#include "platform/windows/windows_headers.h"

namespace kalupa {

class Picture;
class Win32Toolkit;

// A toolkit window: a top-level window of the class the toolkit registers.
// It paints the background colour, the picture, the bars and the texts, in
// that order, into a bitmap of its size and copies that to the screen, so
// nothing flickers; WM_PRINTCLIENT paints the same into any device context.
class Win32Window final : public Window {
public:
    Win32Window(Win32Toolkit& toolkit, const WindowStyle& style);
    ~Win32Window() override;

    void Show() override;
    void ShowModal(Window& owner) override;
    void Hide() override;
    void Unload() override;
    bool Loaded() const override { return loaded_; }
    bool Visible() const override;
    void SetFocus() override;
    void Move(double left, double top) override;
    void Move(double left, double top, double width, double height) override;
    float Left() const override;
    float Top() const override;
    WindowHandle Handle() override { return reinterpret_cast<WindowHandle>(window_); }
    bool SetPicture(const std::string& path) override;
    void PopupMenu(Menu& menu) override;
    Label& AddLabel(int index, const LabelStyle& style) override;
    Shape& AddShape(int index, const ShapeStyle& style) override;
    Button& AddButton(const ButtonStyle& style) override;
    Timer& AddTimer(int intervalMilliseconds) override;
    FileList& AddFileList(const std::string& patterns) override;
    Menu& AddMenu(std::string_view caption) override;

    HWND Hwnd() const { return window_; }
    // Device pixels per logical pixel: the window's DPI over 96.
    // No further timer events once the program ends.
    void StopTimers();

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The messages by what they are about; each gives nullopt for a message
    // that is not its own or that the system's default handling finishes.
    std::optional<LRESULT> OnDrawingOrInput(UINT message, WPARAM wParam, LPARAM lParam);
    std::optional<LRESULT> OnPlacement(UINT message, WPARAM wParam, LPARAM lParam);
    std::optional<LRESULT> OnSystemChange(UINT message, WPARAM wParam, LPARAM lParam);
    void PaintContents(HDC dc, int width, int height);
    void PaintToScreen();
    void Press(std::int16_t button, WPARAM keys, LPARAM position);
    void DoubleClick(LPARAM position);
    // A change of the monitors that no WM_DISPLAYCHANGE announced, handled as
    // an announced one.
    void CheckMonitors();
    void Rescale(double scale, const RECT* suggested);
    POINT LogicalPoint(LPARAM position) const;
    void ResizeClient(int width, int height);
    // The window's outer size, in device pixels, for its client area as last set.
    SIZE OuterSize() const;

    Win32Toolkit& toolkit_;
    WindowStyle style_;
    HWND window_ = nullptr;
    HWND owner_ = nullptr;
    double scale_ = 1.0;
    bool loaded_ = true;
    bool modal_ = false;
    bool shownBefore_ = false;
    HBRUSH background_ = nullptr;
    HDC backDc_ = nullptr;
    HBITMAP backBitmap_ = nullptr;
    HGDIOBJ backPrevious_ = nullptr;
    SIZE backSize_{};
    // The client area in logical pixels, as last set.
    SIZE logicalSize_{};
    std::unique_ptr<Picture> picture_;
    OwnedControls<Win32Label, Win32Shape, Win32Button, Win32Timer, Win32Menu> controls_;
    // The monitors as last seen, by WM_DISPLAYCHANGE or the check once a second.
    std::vector<MonitorInfo> knownMonitors_;
};

}  // namespace kalupa
