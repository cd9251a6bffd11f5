#pragma once

#include "platform/windows/windows_headers.h"

namespace kalupa {

// A bar is no window of its own: its window paints it.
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

}  // namespace kalupa
