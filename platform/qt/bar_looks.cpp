/*
 * Paints the bars' part of the frame once per look, with the bars at their widest, and cuts their
 * boxes out of the three pictures. Changed finds the columns whose look differs between two
 * widths, and Show copies them into the frame. Before a finished Make, or after Forget, both do
 * nothing. Show does not compare the frame's ratio or size, so Changed must have accepted the
 * frame first.
 */
#include "platform/qt/bar_looks.h"

#include <QPainter>
#include <algorithm>
#include <cstring>

#include "platform/hot.h"
#include "platform/qt/box_math.h"

namespace kalupa {

void BarLooks::Make(const std::vector<std::unique_ptr<QtShape>>& shapes, const QImage& frame, const Paint& paint) {
    bars_.clear();
    valid_ = false;
    if (frame.isNull()) return;
    const qreal ratio = frame.devicePixelRatio();
    QRegion clip;
    for (const auto& shape : shapes) {
        Bar bar;
        bar.shape = shape.get();
        bar.device = Common(GlyphText::DeviceBox(shape->WidestBox(), ratio), frame.rect());
        clip += shape->WidestBox();
        bars_.push_back(bar);
    }
    // Bars that meet would show each other's looks.
    for (Bar& bar : bars_)
        for (const Bar& other : bars_)
            if (&other != &bar && Meet(bar.device, other.device)) bar.device = QRect();
    for (QtShape::Look look : {QtShape::Look::None, QtShape::Look::Border, QtShape::Look::Fill}) {
        QImage picture(frame.size(), QImage::Format_RGB32);
        picture.setDevicePixelRatio(ratio);
        {
            // The inner block ends the painter before the picture is copied from.
            QPainter painter(&picture);
            painter.setClipRegion(clip);
            paint(painter, clip, look);
        }
        for (Bar& bar : bars_) {
            if (bar.device.isEmpty()) continue;
            const auto index = static_cast<std::size_t>(look);
            bar.looks[index] = picture.copy(bar.device);
            // The pointer stays good because the picture it points into is kept beside it and not
            // written to afterwards.
            bar.bits[index] = bar.looks[index].constBits();
            bar.stride = bar.looks[index].bytesPerLine();
            bar.ratio = ratio;
        }
    }
    valid_ = true;
}

KALUPA_HOT const BarLooks::Bar* BarLooks::Find(const QtShape& shape) const {
    for (const Bar& bar : bars_)
        if (bar.shape == &shape) return bar.device.isEmpty() ? nullptr : &bar;
    return nullptr;
}

KALUPA_HOT QRect BarLooks::Changed(const QtShape& shape, int from, int to, const FramePixels& frame,
                                   bool& valid) const {
    const Bar* bar = valid_ ? Find(shape) : nullptr;
    // An empty result with valid false does not mean nothing changed: the caller must have the bar
    // drawn another way.
    valid = bar && frame.ratio == bar->ratio && frame.rect.contains(bar->device);
    if (!valid) return {};
    const QtShape::Columns before = shape.ColumnsAt(from, frame.ratio);
    const QtShape::Columns after = shape.ColumnsAt(to, frame.ratio);
    // The range starts inside out, so first stays above last when no column differs. For columns
    // 10 to 19 it starts at 20 and 9; if 14 and 16 differ, it becomes 14 to 16, unchanged 15
    // included.
    int first = bar->device.right() + 1;
    int last = bar->device.left() - 1;
    for (int x = bar->device.left(); x <= bar->device.right(); ++x) {
        if (before.At(x) == after.At(x)) continue;
        first = std::min(first, x);
        last = x;
    }
    if (first > last) return {};
    return QRect(QPoint(first, bar->device.top()), QPoint(last, bar->device.bottom()));
}

KALUPA_HOT void BarLooks::Show(const QtShape& shape, int width, const FramePixels& frame, const QRect& part) const {
    const Bar* bar = valid_ ? Find(shape) : nullptr;
    if (!bar) return;
    const QRect shown = Common(part, bar->device);
    if (shown.isEmpty()) return;
    const QtShape::Columns columns = shape.ColumnsAt(width, frame.ratio);
    // Row by row, each run of columns of one look from that look's picture.
    for (int x = shown.left(); x <= shown.right();) {
        const QtShape::Look look = columns.At(x);
        int end = x + 1;
        while (end <= shown.right() && columns.At(end) == look) ++end;
        // A pixel takes 4 bytes. With the box at left 10, top 5 and a stride of 40, column 12 of
        // row 7 starts at byte 2 * 40 + 2 * 4 = 88.
        const uchar* from = bar->bits[static_cast<std::size_t>(look)] +
                            (shown.top() - bar->device.top()) * bar->stride + (x - bar->device.left()) * 4;
        uchar* to = frame.bits + shown.top() * frame.stride + x * 4;
        for (int y = shown.top(); y <= shown.bottom(); ++y, from += bar->stride, to += frame.stride)
            std::memcpy(to, from, static_cast<std::size_t>(end - x) * 4);
        x = end;
    }
}

}  // namespace kalupa
