#pragma once

#include <QImage>
#include <QRawFont>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <string_view>
#include <tuple>
#include <vector>

namespace kalupa {

// Draws a label's one-line text into a frame from glyphs that Qt rendered
// once, each at its place: the coverage Qt's painter would give every pixel,
// blended over what the frame holds the way Qt's painter blends it. A tick
// that changes a value text so costs a few hundred pixel blends instead of a
// text layout and a trip through the painter. Only the characters of the
// gauge's value texts are drawn this way, where their advances add up to
// the text's width; Draw says when a text has to go through the painter.
class GlyphText {
public:
    explicit GlyphText(const QFont& font);

    // Draws text as QPainter::drawText draws it at the top of box, right- or
    // left-aligned, and condensed to the box's width when it is wider (see
    // QtLabel::Paint), over the pixels already in frame (Format_RGB32, a
    // whole device pixel ratio), cut at the box. False, with nothing drawn,
    // where it cannot be drawn this way, or, unless mayRender, where a glyph
    // at its place would first have to be rendered by Qt (only the
    // user-interface thread uses Qt's painter and fonts). The text is UTF-8;
    // anything but the value texts' characters is left to the painter.
    bool Draw(QImage& frame, const QRect& box, bool alignRight, std::string_view text, QRgb color, bool mayRender);

    // Draw in two steps, for a box redrawn over and over: Lay places the
    // glyphs (false as Draw), Changed gives the device pixels where the laid
    // text differs from the one last drawn with DrawLaid, and DrawLaid blends
    // the laid glyphs into the frame within a clip. The caller knows whether
    // the box still shows that last drawing (and in the same colour).
    bool Lay(const QImage& frame, const QRect& box, bool alignRight, std::string_view text, bool mayRender);
    QRect Changed() const;
    void DrawLaid(QImage& frame, QRgb color, const QRect& clip);

    // The longest text drawn this way.
    static constexpr std::size_t kLongest = 32;

private:
    struct Glyph {
        quint32 index = 0;
        qreal advance = 0;
    };
    // A glyph's coverage at one place, in device pixels of the frame.
    struct Stamp {
        QRect rect;
        std::vector<std::uint8_t> coverage;
        bool gray = true;
    };
    using StampKey = std::tuple<quint32, qreal, qreal>;

    bool GlyphFor(char character, Glyph& glyph, bool mayRender);
    // Null where the stamp is not there yet and may not be rendered.
    const Stamp* StampFor(const QImage& frame, const QRect& box, quint32 index, qreal penX, qreal scale,
                          bool mayRender);

    QFont font_;
    QRawFont rawFont_;
    bool validFont_;
    // By character, from the space on; index 0 where there is none yet.
    std::array<Glyph, 96> glyphs_{};
    std::map<StampKey, Stamp> stamps_;
    // The stamp each character place used last time: a text that changes
    // in its last digits finds the others here without a search.
    struct Placed {
        StampKey key;
        const Stamp* stamp = nullptr;
    };
    std::array<Placed, kLongest> placed_{};
    // The glyphs of a text at their places, as laid and as last drawn.
    struct Laid {
        std::array<const Stamp*, kLongest> stamps{};
        std::size_t count = 0;
        bool valid = false;
    };
    Laid laid_;
    Laid shown_;
    // The stamps are for this box at this scale.
    qreal stampRatio_ = 0;
    QRect stampBox_;
    QImage scratch_;
};

}  // namespace kalupa
