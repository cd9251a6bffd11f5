#pragma once

#include <QRect>
#include <QRgb>
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/hot.h"
#include "platform/qt/column_cache.h"
#include "platform/qt/frame_pixels.h"
#include "platform/qt/glyph_cache.h"
#include "platform/qt/text_background.h"

namespace kalupa {

// The longest text drawn from glyphs.
inline constexpr std::size_t kLongestGlyphText = 32;

// Where grey glyphs' columns come from: blended over the background as they
// are drawn, or, as subpixel glyphs' always are, drawn by Qt and kept (the way
// the tests take for subpixel text, which Qt draws into no picture here).
enum class GreyColumns { Blended, DrawnByQt };

// A rendered glyph at a position of a text, with the device columns and rows
// it inks and whether it is grey, so that laying out and drawing a text read
// no rendered glyph but those of the glyphs that change (each lies in memory
// of its own, which a tick would find cold).
struct PlacedGlyph {
    RenderedGlyphKey key;
    const RenderedGlyph* glyph = nullptr;
    int first = 0;
    int last = -1;
    int top = 0;
    int bottom = -1;
    bool gray = true;
    bool spills = false;
};

// The device columns and rows that glyphs ink, cut at a background.
struct InkBounds {
    int first = 0;
    int last = -1;
    int top = 0;
    int bottom = -1;
    static InkBounds None(const QRect& background) {
        return {background.right() + 1, background.left() - 1, background.bottom() + 1, background.top() - 1};
    }
    static InkBounds All(const QRect& background) {
        return {background.left(), background.right(), background.top(), background.bottom()};
    }
    void Add(const PlacedGlyph& glyph, const QRect& background) {
        if (glyph.first > glyph.last) return;
        first = std::min(first, std::max(glyph.first, background.left()));
        last = std::max(last, std::min(glyph.last, background.right()));
        top = std::min(top, glyph.top);
        bottom = std::max(bottom, glyph.bottom);
    }
};

// Where each glyph of a text goes in its box and what each device column of
// the box shows, and which of them changed since the text was last drawn.
// Each column shows the background and the glyphs that reach into it, and
// nothing else: where those glyphs are all grey it is blended as it is drawn;
// where they are not, it is the column Qt drew for the same glyphs at the
// same places in the same colour (see ColumnCache).
class TextLayout {
public:
    TextLayout(GlyphCache& glyphs, ColumnCache& columns, const TextBackground& background, GreyColumns greyColumns)
        : glyphs_(glyphs), columns_(columns), background_(background), greyColumns_(greyColumns) {}
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // After the background was set anew: nothing is drawn over it yet.
    void StartOnNewBackground();
    // Forgets every rendered glyph and where each was placed.
    KALUPA_COLD void ForgetRenderedGlyphs();
    // Forgets the columns Qt drew, and what each column was laid out and drawn with.
    void ForgetColumns();

    // Marks the layout as not laid out, as a layout that is refused is not.
    void Invalidate() { valid_ = false; }
    // Lays text out as QPainter::drawText places it (see GlyphText::LayOut),
    // once the text, the frame and the box have been found fit for it.
    bool LayOut(const FramePixels& frame, const QRect& box, bool alignRight, std::string_view text, QRgb color,
                bool mayRender);
    // The device pixels where the layout differs from the one last drawn.
    QRect Changed() const;
    // After a drawing: the columns laid out are the ones drawn.
    void MarkDrawn();

    bool Valid() const { return valid_; }
    bool CanDrawAgain() const { return valid_ && drawnValid_ && !usesColumns_ && dirtyFirst_ > dirtyLast_; }
    // Whether the columns' sources hold what each column shows: not while the
    // text is of blended glyphs alone.
    bool UsesColumns() const { return usesColumns_; }
    QRgb Color() const { return color_; }
    const PlacedGlyph* Glyphs() const { return placed_.data(); }
    std::size_t GlyphCount() const { return count_; }
    // Each column's source (see column_source), from the background's left.
    const std::vector<std::uint32_t>& ColumnSources() const { return columnSources_; }
    const QRect& Ink() const { return ink_; }
    const QRect& DrawnInk() const { return drawnInk_; }
    bool Spills() const { return spills_; }

private:
    // What laying out only a text's changed positions came to: done, failed,
    // or left to laying out the whole text.
    enum class PartialLayout { Done, Failed, Whole };
    // Where the pen starts and how much the text is squeezed.
    struct Pen {
        qreal x = 0;
        qreal scale = 1;
    };

    // Lays out again only the positions whose characters changed since the
    // last layout, where nothing else moves.
    PartialLayout LayOutChangedPositions(const FramePixels& frame, const QRect& box, bool alignRight,
                                         std::string_view text, QRgb color, bool mayRender);
    // Gives each position its glyph, adding the ink of those that came, went
    // or moved to dirty; false where a glyph is not rendered and may not be.
    bool PlaceGlyphs(const FramePixels& frame, const QRect& box, std::string_view text,
                     const std::array<const Glyph*, kLongestGlyphText>& glyphs, Pen pen, bool mayRender,
                     InkBounds& dirty, bool& blends);
    // Where the pen starts for a text of this natural width, and its squeeze.
    static Pen PenFor(const QRect& box, bool alignRight, qreal naturalWidth);
    // After the glyphs are placed: marks as dirty what they changed, or, where
    // every column is to be laid out anew (another colour, or glyphs that no
    // longer all blend), every column.
    void MarkDirtyAfterPlacing(InkBounds& dirty, bool allDirty, bool blends, bool recolouredOnly);
    // Gives the dirty columns the glyphs that reach into them, and, where
    // mayRender, has Qt draw those not kept; false where it cannot.
    bool LayOutColumns(const FramePixels& frame, const QRect& box, qreal scale, QRgb color, const InkBounds& dirty,
                       bool mayRender);
    // The glyph for a character at a position, keyed by its rendering; null
    // where it is not rendered yet and may not be.
    const PlacedGlyph* PlaceAt(std::size_t position, char character, const RenderedGlyphKey& key,
                               const FramePixels& frame, const QRect& box, bool mayRender);
    // Has Qt draw the laid out glyphs over the background and keeps the
    // columns it drew.
    void DrawMissingColumns(const FramePixels& frame, const QRect& box, qreal scale, QRgb color);
    // Forgets what each column was laid out and drawn with, not the columns Qt drew.
    void ForgetColumnLayout();
    // After a layout: the glyphs placed, in this colour, are the text's.
    void Keep(QRgb color, std::string_view text, bool alignRight);
    // Adds the ink of the glyphs placed at positions first to end to the layout's.
    void KeepInkOf(std::size_t first, std::size_t end);
    // Marks what glyphs ink as not drawn yet.
    void MarkDirty(const InkBounds& inked);

    GlyphCache& glyphs_;
    ColumnCache& columns_;
    const TextBackground& background_;
    GreyColumns greyColumns_;
    // What the glyphs laid out last and drawn last ink, and whether those
    // laid out ink outside the background.
    QRect ink_;
    QRect drawnInk_;
    bool spills_ = false;
    // The layout's length: its glyphs are placed_'s first, valid while
    // valid_. While complete_, they are the last layout's, and every column
    // was laid out for them in color_.
    std::size_t count_ = 0;
    QRgb color_ = 0;
    bool complete_ = false;
    // The last layout's text and alignment.
    bool alignRight_ = false;
    std::array<char, kLongestGlyphText> text_{};
    // The columns laid out anew since the last drawing (indexes into the
    // background's columns), and the device rows that glyphs placed anew or
    // gone ink.
    int dirtyFirst_ = 0;
    int dirtyLast_ = -1;
    int dirtyTop_ = 0;
    int dirtyBottom_ = -1;
    bool valid_ = false;
    bool drawnValid_ = false;
    bool usesColumns_ = true;
    std::array<PlacedGlyph, kLongestGlyphText> placed_{};
    // Each column of the background with what it shows, as laid out and as
    // last drawn, and where its pixels come from.
    std::vector<ColumnKey> columnGlyphs_;
    std::vector<std::uint32_t> columnSources_;
    std::vector<ColumnKey> drawnColumnGlyphs_;
    // The glyph each character was given last time at each position, by its
    // place in kValueCharacters; as many positions as the longest text laid
    // out (a percentage takes four, where a kilobyte text takes a dozen).
    std::vector<std::array<PlacedGlyph, kValueCharacterCount>> placedByCharacter_;
};

}  // namespace kalupa
