#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/win32_controls.h"
#include "platform/windows/windows_headers.h"

namespace kalupa {

class Picture;
class Win32Toolkit;

// Labels and bars are not windows of their own: their window paints them, so
// a tick that changes one text repaints only that text's box.
class Win32Label final : public Label {
public:
    Win32Label(HWND window, int index, const LabelStyle& style, double scale);
    void SetCaption(std::string_view caption) override;
    void SetForeColor(Color color) override;

    void Paint(HDC dc, HBRUSH background);
    void Rescale(double scale);
    const PixelRect& Box() const { return style_.box; }
    int Index() const { return index_; }

private:
    void Invalidate() const;
    void DrawCondensed(HDC dc, const RECT& box, int naturalWidth);

    HWND window_;
    int index_;
    LabelStyle style_;
    std::string caption_;
    std::wstring text_;
    Color foreColor_;
    double scale_;
    std::unique_ptr<ControlFont> font_;
    // The narrower cut of the font a text too wide for its box is drawn in,
    // kept while its character width fits.
    std::unique_ptr<ControlFont> condensedFont_;
    int condensedWidth_ = 0;
};

class Win32Shape final : public Shape {
public:
    Win32Shape(HWND window, const ShapeStyle& style, double scale)
        : window_(window), style_(style), width_(style.box.width), scale_(scale) {}
    int Width() const override { return width_; }
    void SetWidth(int width) override;

    void Paint(HDC dc, int windowWidth) const;
    void Rescale(double scale) { scale_ = scale; }

private:
    HWND window_;
    ShapeStyle style_;
    int width_;
    double scale_;
};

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
    double Scale() const { return scale_; }
    // No further timer events once the program ends.
    void StopTimers();

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void PaintContents(HDC dc, int width, int height);
    void PaintToScreen();
    void Press(std::int16_t button, WPARAM keys, LPARAM position);
    void DoubleClick(LPARAM position);
    void Rescale(double scale, const RECT* suggested);
    Win32Label* LabelAt(POINT logical) const;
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
    std::vector<std::unique_ptr<Win32Shape>> shapes_;
    std::vector<std::unique_ptr<Win32Label>> labels_;
    std::vector<std::unique_ptr<Win32Button>> buttons_;
    std::vector<std::unique_ptr<Win32Timer>> timers_;
    std::vector<std::unique_ptr<FileList>> fileLists_;
    std::vector<std::unique_ptr<Win32Menu>> menus_;
};

}  // namespace kalupa
