#include "platform/qt/glyph_drawing.h"

#include <algorithm>

#include "platform/hot.h"
#include "platform/qt/box_math.h"
#include "platform/qt/pixel_blend.h"

namespace kalupa {
namespace {

// Blends a glyph's coverage over the columns first to last of rows top to
// bottom of a frame.
KALUPA_HOT void BlendColumns(const FramePixels& frame, const RenderedGlyph& glyph, int first, int last, int top,
                             int bottom, quint32 ink) {
    if (first > last) return;
    // (Each row's start worked out as the last one's plus a row: the writes
    // to the frame could be to anything an int is, so what is read of the
    // boxes in the loop would be read again at every row.)
    const int coverageWidth = glyph.rect.width();
    const int count = last - first + 1;
    const std::uint8_t* coverage = glyph.coverage.data() +
                                   static_cast<std::ptrdiff_t>(top - glyph.rect.top()) * coverageWidth +
                                   (first - glyph.rect.left());
    uchar* row = frame.bits + top * frame.stride + first * 4;
    const qsizetype stride = frame.stride;
    for (int y = top; y <= bottom; ++y, coverage += coverageWidth, row += stride)
        BlendRun(reinterpret_cast<quint32*>(row), coverage, count, ink);
}

// Copies rows top to bottom of count pixels each into a frame from its
// column first, from rows of a picture stride bytes apart, the first at from.
KALUPA_HOT void CopyRows(const FramePixels& frame, int first, int top, int bottom, const uchar* from,
                         qsizetype fromStride, int count) {
    // (As BlendColumns goes.)
    uchar* row = frame.bits + top * frame.stride + first * 4;
    const qsizetype stride = frame.stride;
    for (int y = top; y <= bottom; ++y, row += stride, from += fromStride)
        CopyRun(reinterpret_cast<quint32*>(row), reinterpret_cast<const quint32*>(from), count);
}

// Draws a grey glyph over the background alone, in ink, and keeps the drawing.
KALUPA_COLD const quint32* DrawOverBackground(const RenderedGlyph& glyph, const TextBackground& background,
                                              quint32 ink) {
    const int width = glyph.rect.width();
    for (int y = glyph.rect.top(); y <= glyph.rect.bottom(); ++y) {
        const auto* under = reinterpret_cast<const quint32*>(background.At(glyph.rect.left(), y));
        const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(y - glyph.rect.top()) * width;
        std::copy(under, under + width, glyph.overBackground.data() + row);
        BlendRun(glyph.overBackground.data() + row, glyph.coverage.data() + row, width, ink);
    }
    glyph.overBackgroundNumber = background.Number();
    glyph.overBackgroundInk = ink;
    return glyph.overBackground.data();
}

// Copies the columns Qt drew into the part.
KALUPA_HOT void CopyKeptColumns(const FramePixels& frame, const QRect& part, const TextLayout& layout,
                                const TextBackground& background, const ColumnCache& columns) {
    // (Read once: the writes to the frame could be to anything.)
    uchar* const pixels = frame.bits;
    const qsizetype stride = frame.stride;
    const int left = background.Rect().left();
    const int top = background.Rect().top();
    const std::vector<std::uint32_t>& sources = layout.ColumnSources();
    for (int x = part.left(); x <= part.right(); ++x) {
        const std::uint32_t column = sources[static_cast<std::size_t>(x - left)];
        if (column == column_source::kBackground || column == column_source::kBlended) continue;
        const QRgb* source = columns.Pixels(column) + (part.top() - top);
        uchar* target = pixels + part.top() * stride + x * 4;
        for (int y = part.top(); y <= part.bottom(); ++y, ++source, target += stride)
            *reinterpret_cast<QRgb*>(target) = *source;
    }
}

// Blends each glyph into the runs of the part's columns that blend.
KALUPA_HOT void BlendIntoBlendedColumns(const FramePixels& frame, const QRect& part, const TextLayout& layout,
                                        const TextBackground& background, quint32 ink) {
    const int left = background.Rect().left();
    const std::vector<std::uint32_t>& sources = layout.ColumnSources();
    const PlacedGlyph* placed = layout.Glyphs();
    for (std::size_t i = 0; i < layout.GlyphCount(); ++i) {
        // Most glyphs lie outside the columns that changed.
        if (placed[i].first > part.right() || placed[i].last < part.left()) continue;
        const RenderedGlyph& glyph = *placed[i].glyph;
        const QRect inked = Common(glyph.rect, part);
        // Each run of columns that blend, row by row.
        for (int first = inked.left(); first <= inked.right();) {
            if (sources[static_cast<std::size_t>(first - left)] != column_source::kBlended) {
                ++first;
                continue;
            }
            int end = first + 1;
            while (end <= inked.right() && sources[static_cast<std::size_t>(end - left)] == column_source::kBlended)
                ++end;
            BlendColumns(frame, glyph, first, end - 1, inked.top(), inked.bottom(), ink);
            first = end;
        }
    }
}

// Draws a text of grey glyphs alone into the part, over the background
// already there.
KALUPA_HOT void DrawGreyGlyphs(const FramePixels& frame, const QRect& part, const TextLayout& layout,
                               const TextBackground& background, quint32 ink) {
    // The glyphs that ink the part, in the order they are placed.
    std::array<const PlacedGlyph*, kLongestGlyphText> inking;
    std::size_t count = 0;
    const PlacedGlyph* placed = layout.Glyphs();
    for (std::size_t i = 0; i < layout.GlyphCount(); ++i)
        if (placed[i].first <= part.right() && placed[i].last >= part.left()) inking[count++] = &placed[i];
    for (std::size_t k = 0; k < count; ++k) {
        const RenderedGlyph& glyph = *inking[k]->glyph;
        const QRect inked = Common(glyph.rect, part);
        if (inked.isEmpty()) continue;
        // The columns no other of them reaches show this glyph over the
        // background and nothing else: those are copied from its drawing over
        // the background alone. Where another reaches, it is blended over
        // what lies there.
        int aloneFirst = inked.left();
        int aloneLast = inked.right();
        for (std::size_t j = 0; j < count; ++j) {
            const PlacedGlyph& other = *inking[j];
            if (j == k || other.last < aloneFirst || other.first > aloneLast) continue;
            if (other.first <= aloneFirst) aloneFirst = other.last + 1;
            else if (other.last >= aloneLast) aloneLast = other.first - 1;
            else aloneLast = aloneFirst - 1;
        }
        if (aloneFirst > aloneLast) {
            BlendColumns(frame, glyph, inked.left(), inked.right(), inked.top(), inked.bottom(), ink);
            continue;
        }
        BlendColumns(frame, glyph, inked.left(), aloneFirst - 1, inked.top(), inked.bottom(), ink);
        const bool drawn = glyph.overBackgroundNumber == background.Number() && glyph.overBackgroundInk == ink;
        const quint32* alone = (drawn ? glyph.overBackground.data() : DrawOverBackground(glyph, background, ink)) +
                               static_cast<std::ptrdiff_t>(inked.top() - glyph.rect.top()) * glyph.rect.width() +
                               (aloneFirst - glyph.rect.left());
        CopyRows(frame, aloneFirst, inked.top(), inked.bottom(), reinterpret_cast<const uchar*>(alone),
                 static_cast<qsizetype>(glyph.rect.width()) * 4, aloneLast - aloneFirst + 1);
        BlendColumns(frame, glyph, aloneLast + 1, inked.right(), inked.top(), inked.bottom(), ink);
    }
}

}  // namespace

KALUPA_HOT void DrawTextLayout(const FramePixels& frame, const QRect& part, const TextLayout& layout,
                               const TextBackground& background, const ColumnCache& columns) {
    CopyRows(frame, part.left(), part.top(), part.bottom(), background.At(part.left(), part.top()),
             background.Stride(), part.width());
    const quint32 ink = layout.Color() | 0xFF000000;
    if (!layout.UsesColumns()) {
        DrawGreyGlyphs(frame, part, layout, background, ink);
        return;
    }
    CopyKeptColumns(frame, part, layout, background, columns);
    BlendIntoBlendedColumns(frame, part, layout, background, ink);
}

}  // namespace kalupa
