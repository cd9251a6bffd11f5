#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/qt/box_math.h"
#include "platform/qt/frame_pixels.h"

namespace kalupa {

// What lies under a text: the device pixels of its box as the frame shows
// them without it. Glyphs are drawn over it, and a glyph drawn over it alone
// is kept for the background it was drawn over (see Number).
class TextBackground {
public:
    // Takes the pixels at rect of a frame drawn without the text.
    void Set(QImage image, const QRect& rect) {
        image_ = std::move(image);
        ++number_;
        // (Its own pixels, not shared with the picture it came from, so that
        // Update writes to this background alone.)
        bits_ = image_.isNull() ? nullptr : image_.bits();
        stride_ = image_.bytesPerLine();
        rect_ = rect;
    }
    // Takes the pixels of part of a picture of the frame's layout (the frame
    // itself, or a picture of the same device pixels); false where none of
    // them lies in the background.
    bool Update(const FramePixels& from, const QRect& part) {
        const QRect changed = Common(Common(part, rect_), from.rect);
        if (changed.isEmpty() || !bits_) return false;
        for (int y = changed.top(); y <= changed.bottom(); ++y)
            std::memcpy(Row(y) + (changed.left() - rect_.left()) * 4, from.bits + y * from.stride + changed.left() * 4,
                        static_cast<std::size_t>(changed.width()) * 4);
        ++number_;
        return true;
    }

    bool IsSet() const { return bits_ != nullptr; }
    const QRect& Rect() const { return rect_; }
    const QImage& Image() const { return image_; }
    qsizetype Stride() const { return stride_; }
    // The background's row at the frame's row y.
    uchar* Row(int y) const { return bits_ + (y - rect_.top()) * stride_; }
    // The background's pixel at the frame's pixel (x, y).
    const uchar* At(int x, int y) const { return Row(y) + (x - rect_.left()) * 4; }
    // Counts the backgrounds set and updated, from 1, so that a glyph drawn
    // over the background is known for the pixels it was drawn over.
    std::uint64_t Number() const { return number_; }

private:
    uchar* bits_ = nullptr;
    qsizetype stride_ = 0;
    QRect rect_;
    std::uint64_t number_ = 0;
    QImage image_;
};

}  // namespace kalupa
