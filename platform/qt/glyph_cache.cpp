#include "platform/qt/glyph_cache.h"

#include <QGlyphRun>
#include <QPainter>
#include <QtMath>

#include "platform/qt/box_math.h"

namespace kalupa {
namespace {

// Whether a glyph drawn white on black inks pixels outside the background,
// which the painter draws there and a drawing within the background cannot
// (at some scales an edge of a glyph at the box's edge falls a device pixel
// outside it).
bool InksOutside(const QImage& drawn, const QRect& background, qreal ratio) {
    // (A glyph's ink stands out of its place by a few pixels at most: the
    // rows and columns around the background are looked at.)
    const QRect within = Common(background, drawn.rect());
    const int reach = qCeil(8 * ratio);
    const QRect around = Common(background.adjusted(-reach, -reach, reach, reach), drawn.rect());
    for (int y = around.top(); y <= around.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = around.left(); x <= around.right(); ++x)
            if ((row[x] & 0xFFFFFF) && !within.contains(x, y)) return true;
    }
    return false;
}

// The box of the pixels a glyph drawn white on black inks within the background.
QRect InkWithin(const QImage& drawn, const QRect& background) {
    QRect ink;
    for (int y = background.top(); y <= background.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = background.left(); x <= background.right(); ++x)
            if (row[x] & 0xFFFFFF) ink |= QRect(x, y, 1, 1);
    }
    return ink;
}

// Keeps the coverage of each pixel of the glyph's rect, and whether it is grey.
void KeepCoverage(const QImage& drawn, RenderedGlyph& glyph) {
    const auto area = static_cast<std::size_t>(glyph.rect.width()) * static_cast<std::size_t>(glyph.rect.height());
    glyph.coverage.reserve(area);
    for (int y = glyph.rect.top(); y <= glyph.rect.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = glyph.rect.left(); x <= glyph.rect.right(); ++x) {
            glyph.coverage.push_back(static_cast<std::uint8_t>(qRed(row[x])));
            // Coloured fringes are subpixel text, which blends per channel.
            if (qRed(row[x]) != qGreen(row[x]) || qGreen(row[x]) != qBlue(row[x])) glyph.gray = false;
        }
    }
    // Its coverage and a grey glyph's drawing over the background (drawn when
    // it is first needed) are allocated one after the other, so that a tick
    // finds them side by side.
    if (glyph.gray) glyph.overBackground.resize(area);
}

}  // namespace

GlyphCache::GlyphCache(const QFont& font) : rawFont_(QRawFont::fromFont(font)), validFont_(rawFont_.isValid()) {}

const Glyph* GlyphCache::LearnGlyphFor(Glyph& known, char character, bool mayRender) {
    if (!mayRender) return nullptr;
    known = LearnGlyph(character);
    return known.index != 0 ? &known : nullptr;
}

Glyph GlyphCache::LearnGlyph(char character) const {
    QList<quint32> indexes = rawFont_.glyphIndexesForString(QString(QChar::fromLatin1(character)));
    if (indexes.size() != 1 || indexes[0] == 0) return {};
    QList<QPointF> advances = rawFont_.advancesForGlyphIndexes(indexes);
    if (advances.size() != 1) return {};
    return {indexes[0], advances[0].x()};
}

QImage GlyphCache::Scratch(const FramePixels& frame) {
    QImage scratch(frame.rect.size(), QImage::Format_RGB32);
    scratch.setDevicePixelRatio(frame.ratio);
    return scratch;
}

const RenderedGlyph* GlyphCache::Render(const FramePixels& frame, const QRect& box, const QRect& background,
                                        const RenderedGlyphKey& key) {
    const auto& [index, penX, scale] = key;
    // Qt draws the one glyph white on black at the same place and scale; each
    // pixel's red is the glyph's coverage of it.
    QImage scratch = Scratch(frame);
    scratch.fill(Qt::black);
    {
        // Unclipped: the painter draws a text that fits its box unclipped,
        // antialiased edges and all (see InksOutside).
        QPainter painter(&scratch);
        painter.translate(box.left(), box.top());
        painter.scale(scale, 1.0);
        painter.setPen(Qt::white);
        QGlyphRun run;
        run.setRawFont(rawFont_);
        run.setGlyphIndexes({index});
        run.setPositions({QPointF(penX, 0)});
        painter.drawGlyphRun(QPointF(0, rawFont_.ascent()), run);
    }
    RenderedGlyph glyph;
    glyph.spills = InksOutside(scratch, background, frame.ratio);
    glyph.rect = InkWithin(scratch, background);
    glyph.first = glyph.rect.isEmpty() ? background.right() + 1 : glyph.rect.left();
    glyph.last = glyph.rect.isEmpty() ? background.left() - 1 : glyph.rect.right();
    KeepCoverage(scratch, glyph);
    return &rendered_.emplace(key, std::move(glyph)).first->second;
}

}  // namespace kalupa
