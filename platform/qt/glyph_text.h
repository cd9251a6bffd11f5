#pragma once

#include <QImage>
#include <QRawFont>
#include <QRect>
#include <array>
#include <cstdint>
#include <map>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace kalupa {

// Draws a label's one-line text into a frame from pixel columns that Qt's
// painter drew before: each device column of the text's box shows what lies
// under the text (its plate) and the glyphs that reach into that column, and
// nothing else, so a column drawn once for the same glyphs at the same places
// in the same colour is that column again, whatever the smoothing (grey or
// subpixel, with or without gamma) and whatever the scale. A tick that changes
// a value text so costs a few column copies instead of a text layout and a
// trip through the painter. Only the characters of the gauge's value texts
// are drawn this way, where their advances add up to the text's width; Lay
// says when a text has to go through the painter.
class GlyphText {
public:
    explicit GlyphText(const QFont& font);

    // The device pixels a box in logical pixels covers at a ratio, as Qt's
    // painter clips to it.
    static QRect DeviceBox(const QRect& box, qreal ratio);

    // What lies under the text: the device pixels at rect of the frame drawn
    // without it. Every column drawn over another plate is forgotten.
    void SetPlate(const QImage& plate, const QRect& rect);
    const QRect& PlateRect() const { return plateRect_; }

    // Places text as QPainter::drawText draws it at the top of box (logical
    // pixels), right- or left-aligned, and condensed to the box's width when
    // it is wider (see QtLabel::Paint), over the plate, in a frame of this
    // size and ratio (Format_RGB32), cut at the box. False, with nothing
    // laid, where it cannot be drawn this way, or, unless mayRender, where
    // Qt would first have to draw a glyph or a column (only the
    // user-interface thread uses Qt's painter and fonts). The text is UTF-8;
    // anything but the value texts' characters is left to the painter.
    bool Lay(const QImage& frame, const QRect& box, bool alignRight, std::string_view text, QRgb color,
             bool mayRender);
    // The device pixels where the laid text differs from the one last drawn
    // with DrawLaid; the whole plate when nothing was drawn since it was set.
    // The caller knows whether the box still shows that last drawing.
    QRect Changed() const;
    // Copies the laid text's columns into the frame, within a clip.
    void DrawLaid(QImage& frame, const QRect& clip);

    // Lay and DrawLaid at once, over what frame holds in the box.
    bool Draw(QImage& frame, const QRect& box, bool alignRight, std::string_view text, QRgb color, bool mayRender);

    // The longest text drawn this way.
    static constexpr std::size_t kLongest = 32;

private:
    struct Glyph {
        quint32 index = 0;
        qreal advance = 0;
    };
    // The device columns a glyph inks at one place, first to last; empty
    // when last < first.
    struct Extent {
        int first = 0;
        int last = -1;
    };
    using ExtentKey = std::tuple<quint32, qreal, qreal>;
    // A column of the box: where it is, the glyphs that reach into it, in the
    // order they are drawn, and their colour.
    static constexpr int kDeepest = 3;
    struct ColumnKey {
        int x = 0;
        QRgb color = 0;
        std::array<const Extent*, kDeepest> glyphs{};
        bool operator==(const ColumnKey&) const = default;
    };
    struct ColumnHash {
        std::size_t operator()(const ColumnKey& key) const;
    };
    // A column's pixels, as an offset into columnPixels_; kPlateColumn for
    // a column no glyph reaches, which shows the plate.
    static constexpr std::uint32_t kPlateColumn = 0xFFFFFFFF;

    bool GlyphFor(char character, Glyph& glyph, bool mayRender);
    // Null where the extent is not known yet and may not be found.
    const Extent* ExtentFor(const QImage& frame, const QRect& box, quint32 index, qreal penX, qreal scale,
                            bool mayRender);
    // A scratch picture the frame's size and ratio, with the plate in place.
    QImage& Scratch(const QImage& frame);
    // Has Qt draw the laid glyphs over the plate and keeps the columns it drew.
    void RenderColumns(const QImage& frame, const QRect& box, qreal scale, QRgb color);
    void ForgetColumns();

    QFont font_;
    QRawFont rawFont_;
    bool validFont_;
    // By character, from the space on; index 0 where there is none yet.
    std::array<Glyph, 96> glyphs_{};
    std::map<ExtentKey, Extent> extents_;
    // The extent each character place used last time.
    struct Placed {
        ExtentKey key;
        const Extent* extent = nullptr;
    };
    std::array<Placed, kLongest> placed_{};
    // The extents are for this box at this scale.
    qreal extentRatio_ = 0;
    QRect extentBox_;
    QImage plate_;
    QRect plateRect_;
    // Columns drawn by Qt, all of plateRect_'s height, one after another.
    std::unordered_map<ColumnKey, std::uint32_t, ColumnHash> columns_;
    std::vector<QRgb> columnPixels_;
    // The laid text: its glyphs and their places (for RenderColumns), and
    // each column of the plate with what it shows, as laid and as last drawn.
    std::array<quint32, kLongest> laidIndexes_{};
    std::array<qreal, kLongest> laidPlaces_{};
    std::size_t laidCount_ = 0;
    std::vector<ColumnKey> laidKeys_;
    // The glyphs and colour the keys were last laid for, all of them when
    // keysComplete_.
    std::array<const Extent*, kLongest> keysExtents_{};
    std::size_t keysCount_ = 0;
    QRgb keysColor_ = 0;
    bool keysComplete_ = false;
    std::vector<std::uint32_t> laid_;
    std::vector<std::uint32_t> shown_;
    bool laidValid_ = false;
    bool shownValid_ = false;
    QImage scratch_;
};

}  // namespace kalupa
