#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/qt/glyph_text.h"
#include "platform/qt/qt_shape.h"

class QPainter;

namespace kalupa {

// What a window's frame shows in each bar's box in each of the bar's looks
// (no bar, its border colour, its fill; see QtShape::Look), with the
// background, the picture and every text the painter draws over the bar, as
// Qt's painter draws them. Each device column of a bar shows one look,
// whatever the bar's width, so a tick that changes a width copies the columns
// that changed look from these pictures: no trip through the painter, and the
// pixels are the painter's. Texts drawn from their glyphs are left out of
// them; they are drawn again over the new pixels.
class BarLooks {
public:
    // paint draws the frame with every bar at its widest in a look, clipped.
    using Paint = std::function<void(QPainter& painter, const QRegion& clip, QtShape::Look look)>;

    // Draws the looks of the bars for a frame of this size and ratio. A bar
    // whose box meets another's gets none.
    void Make(const std::vector<std::unique_ptr<QtShape>>& shapes, const QImage& frame, const Paint& paint);
    void Forget() {
        bars_.clear();
        valid_ = false;
    }
    bool Valid() const { return valid_; }

    // The device pixels of the frame that change where a bar goes from one
    // width to another; empty where none does, and where the bar has no
    // looks (valid tells which).
    QRect Changed(const QtShape& shape, int from, int to, const FramePixels& frame, bool& valid) const;
    // Writes the pixels of part of the frame as they are with the bar at a width.
    void Show(const QtShape& shape, int width, const FramePixels& frame, const QRect& part) const;

private:
    struct Bar {
        const QtShape* shape = nullptr;
        // The bar's box at its widest, in the frame's device pixels.
        QRect device;
        // By QtShape::Look, each of device's size, with where their pixels
        // are (a tick reads them without a call into Qt).
        std::array<QImage, 3> looks;
        std::array<const uchar*, 3> bits{};
        qsizetype stride = 0;
        qreal ratio = 0;
    };
    const Bar* Find(const QtShape& shape) const;

    std::vector<Bar> bars_;
    bool valid_ = false;
};

}  // namespace kalupa
