#pragma once

#include "platform/hot.h"
#include "platform/window_toolkit.h"

class QPainter;

namespace kalupa {

class QtWindow;

// A bar is no widget of its own: the window's frame paints it, so a tick that
// changes its width draws only the part that changed again.
class QtShape final : public Shape {
public:
    QtShape(QtWindow& window, const ShapeStyle& style);
    KALUPA_HOT int Width() const override { return width_; }
    void SetWidth(int width) override;

    void Paint(QPainter& painter) const;

private:
    QtWindow& window_;
    ShapeStyle style_;
    int width_;
};

}  // namespace kalupa
