#pragma once

#include <QRect>

#include "platform/hot.h"
#include "platform/window_toolkit.h"

class QPainter;

namespace kalupa {

class FramePresenter;

// A bar is no widget of its own: the window's frame paints it, so a tick that
// changes its width draws only the columns that changed again.
class QtShape final : public Shape {
public:
    // The presenter draws the window the bar is on; contentWidth is the
    // window's width in logical pixels, as last laid out.
    QtShape(FramePresenter& presenter, const int& contentWidth, const ShapeStyle& style);
    KALUPA_HOT int Width() const override { return width_; }
    void SetWidth(int width) override;

    void Paint(QPainter& painter) const;

    // What a device column of the bar's box shows: no bar, the bar's border
    // colour, or its fill (between the border's top and bottom rows). A bar
    // shows one look in each column, whatever its width.
    enum class Look { None, Border, Fill };
    // The bar at its widest, in one look all along (None draws nothing).
    void PaintWidest(QPainter& painter, Look look) const;
    // The box the bar covers at its widest, in logical pixels.
    QRect WidestBox() const;

    // The device columns of the bar at a width and scale, as Qt's painter
    // fills its box and the inside of its border: [left, end) is the bar,
    // [fillLeft, fillEnd) its fill (none where it has no inside).
    struct Columns {
        int left = 0;
        int end = 0;
        int fillLeft = 0;
        int fillEnd = 0;
        Look At(int column) const {
            if (column < left || column >= end) return Look::None;
            return column >= fillLeft && column < fillEnd ? Look::Fill : Look::Border;
        }
    };
    Columns ColumnsAt(int width, qreal ratio) const;

private:
    // The width drawn: a bar never reaches past the window.
    int DrawnWidth(int width) const;

    FramePresenter& presenter_;
    const int& contentWidth_;
    ShapeStyle style_;
    int width_;
};

}  // namespace kalupa
