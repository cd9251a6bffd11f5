/*
 * Has Qt draw a text's glyphs over a copy of its background in a scratch picture, then keeps the
 * columns still marked missing, so that Find gives them for the same key later.
 */
#include "platform/qt/column_cache.h"

#include <QGlyphRun>
#include <QPainter>
#include <cstring>

namespace kalupa {

void ColumnCache::DrawByQt(const FramePixels& frame, const QRect& box, qreal scale, QRgb color, const QRawFont& font,
                           const QList<quint32>& indexes, const QList<QPointF>& positions,
                           const TextBackground& background, const std::vector<ColumnKey>& keys,
                           std::vector<std::uint32_t>& sources) {
    const QRect& rect = background.Rect();
    QImage scratch = GlyphCache::Scratch(frame);
    for (int y = 0; y < rect.height(); ++y)
        std::memcpy(scratch.scanLine(rect.top() + y) + rect.left() * 4, background.Image().constScanLine(y),
                    static_cast<std::size_t>(rect.width()) * 4);
    {
        QPainter painter(&scratch);
        painter.setClipRect(box);
        painter.translate(box.left(), box.top());
        painter.scale(scale, 1.0);
        painter.setPen(QColor::fromRgb(color));
        QGlyphRun run;
        run.setRawFont(font);
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        // Glyph positions count from the baseline, which lies one ascent below the box's top.
        painter.drawGlyphRun(QPointF(0, font.ascent()), run);
    }
    for (std::size_t x = 0; x < sources.size(); ++x) {
        if (sources[x] != column_source::kMissing) continue;
        // Columns lie one after another: with 40 pixels kept and a height of 20, the new one takes
        // 40 to 59. Offsets survive the growth of pixels_; pointers from Pixels may not.
        const auto offset = static_cast<std::uint32_t>(pixels_.size());
        const int column = rect.left() + static_cast<int>(x);
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            pixels_.push_back(reinterpret_cast<const QRgb*>(scratch.constScanLine(y))[column]);
        columns_.emplace(keys[x], offset);
        sources[x] = offset;
    }
}

}  // namespace kalupa
