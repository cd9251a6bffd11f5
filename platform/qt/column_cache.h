#pragma once

#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRect>
#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/hot.h"
#include "platform/qt/frame_pixels.h"
#include "platform/qt/glyph_cache.h"
#include "platform/qt/text_background.h"

namespace kalupa {

// The most glyphs that may reach into one device column of a text.
inline constexpr int kMostGlyphsInAColumn = 3;

// A device column of a text's box: where it is, the glyphs that reach into
// it, in the order they are drawn, and their colour.
struct ColumnKey {
    int x = 0;
    QRgb color = 0;
    std::array<const RenderedGlyph*, kMostGlyphsInAColumn> glyphs{};
    bool operator==(const ColumnKey&) const = default;
};

struct ColumnHash {
    KALUPA_HOT std::size_t operator()(const ColumnKey& key) const {
        std::size_t hash = std::hash<int>{}(key.x) * 31 + key.color;
        for (const RenderedGlyph* glyph : key.glyphs) hash = hash * 1000003 ^ std::hash<const RenderedGlyph*>{}(glyph);
        return hash;
    }
};

// Where a column of a text's layout takes its pixels from: an offset into the
// column cache's pixels, or one of these.
namespace column_source {
// No glyph reaches the column: it shows the background.
inline constexpr std::uint32_t kBackground = 0xFFFFFFFF;
// Qt has not drawn the column yet.
inline constexpr std::uint32_t kMissing = 0xFFFFFFFE;
// Its glyphs are all grey, blended over the background as it is drawn.
inline constexpr std::uint32_t kBlended = 0xFFFFFFFD;
}  // namespace column_source

// The columns Qt's painter drew for glyphs that are not grey (subpixel
// smoothing, which blends per channel), each all of the background's height,
// kept for the glyphs and colour they show.
class ColumnCache {
public:
    // The column kept for a key; column_source::kMissing where none is.
    KALUPA_HOT std::uint32_t Find(const ColumnKey& key) const {
        const auto found = columns_.find(key);
        return found == columns_.end() ? column_source::kMissing : found->second;
    }
    // Whether pixels more may be kept.
    bool HasRoomFor(std::size_t pixels) const { return pixels_.size() + pixels <= kMostPixels; }
    // A kept column's pixels, top to bottom.
    const QRgb* Pixels(std::uint32_t column) const { return pixels_.data() + column; }
    void Forget() {
        columns_.clear();
        pixels_.clear();
    }

    // Has Qt draw glyphs over the background, as a text's glyph run, and keeps
    // the columns a layout is missing (each key's source kMissing), taking
    // their sources.
    void DrawByQt(const FramePixels& frame, const QRect& box, qreal scale, QRgb color, const QRawFont& font,
                  const QList<quint32>& indexes, const QList<QPointF>& positions, const TextBackground& background,
                  const std::vector<ColumnKey>& keys, std::vector<std::uint32_t>& sources);

private:
    // Columns kept at most, in pixels: a few thousand columns of a value
    // text, enough for every digit at every place it takes and the pairs that
    // meet in a column. Past it, they are drawn anew.
    static constexpr std::size_t kMostPixels = 1 << 16;

    std::unordered_map<ColumnKey, std::uint32_t, ColumnHash> columns_;
    std::vector<QRgb> pixels_;
};

}  // namespace kalupa
