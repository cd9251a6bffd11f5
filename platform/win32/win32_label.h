#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/win32/win32_controls.h"
#include "platform/windows/windows_headers.h"

namespace kalupa {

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

}  // namespace kalupa
