#pragma once

#include <QImage>
#include <QRawFont>
#include <QRect>
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/hot.h"
#include "platform/qt/box_math.h"

namespace kalupa {

// A frame's pixels as a text is drawn into them: where they are and their
// measures, taken from the picture once (the picture's own accessors are
// calls into Qt, which a tick makes dozens of otherwise).
struct FramePixels {
    uchar* bits = nullptr;
    qsizetype stride = 0;
    QRect rect;
    qreal ratio = 1;
    bool rgb32 = false;
    // Empty for a null picture; valid while the picture keeps its pixels
    // (while it is neither made anew nor shared and then written to).
    static FramePixels Of(QImage& image) {
        if (image.isNull()) return {};
        return {image.bits(), image.bytesPerLine(), image.rect(), image.devicePixelRatio(),
                image.format() == QImage::Format_RGB32};
    }
};

// Draws a label's one-line text into a frame from glyphs that Qt rendered
// once, each at its place, as Qt's painter draws it, at any scale. Each device
// column of the text's box shows what lies under the text (its plate) and the
// glyphs that reach into that column, and nothing else. Where those glyphs are
// grey, the column is their coverage blended over the plate the way Qt's
// painter blends it (where one glyph alone reaches, blended once for each
// plate and colour and kept); where they are not (subpixel smoothing, which
// blends per channel), it is the column Qt's painter drew for the same glyphs
// at the same places in the same colour, kept from then on. A tick that
// changes a value text so costs a few hundred pixel copies or blends instead
// of a text layout and a trip through the painter. Only the characters of the gauge's
// value texts are drawn this way, where their advances add up to the text's
// width; Lay says when a text has to go through the painter.
class GlyphText {
public:
    // Where grey glyphs' columns come from: blended here, or, as subpixel
    // glyphs' always are, drawn by Qt and kept (the way the tests take for
    // subpixel text, which Qt draws into no picture here).
    enum class GreyColumns { Blended, DrawnByQt };
    explicit GlyphText(const QFont& font, GreyColumns greyColumns = GreyColumns::Blended);

    // The device pixels a box in logical pixels covers at a ratio, as Qt's
    // painter clips to it.
    static QRect DeviceBox(const QRect& box, qreal ratio);
    // The same, cut at a frame; worked out again only when the box or the
    // frame is not the one asked about last time (a tick asks twice).
    const QRect& DeviceBoxIn(const QRect& box, const FramePixels& frame) {
        if (!deviceKnown_ || box != deviceOf_ || frame.ratio != deviceRatio_ || frame.rect != deviceFrame_) {
            deviceKnown_ = true;
            deviceOf_ = box;
            deviceRatio_ = frame.ratio;
            deviceFrame_ = frame.rect;
            device_ = Common(DeviceBox(box, frame.ratio), frame.rect);
        }
        return device_;
    }

    // What lies under the text: the device pixels at rect of the frame drawn
    // without it. Every column drawn over another plate is forgotten.
    void SetPlate(QImage plate, const QRect& rect);
    const QRect& PlateRect() const { return plateRect_; }
    // Part of what lies under the text changed (a bar under it): the plate
    // takes the pixels of a picture of the frame's layout there (the frame
    // itself, or a picture of the same device pixels). What was drawn over the
    // old pixels is forgotten; columns Qt drew are drawn anew by Qt.
    void UpdatePlate(const FramePixels& from, const QRect& part);
    // Draws the text last drawn again within part of its box, over its plate
    // as it is now, where CanDrawAgain; false, with nothing drawn, elsewhere.
    bool DrawAgain(const FramePixels& frame, const QRect& part);
    // Whether the text shown is the one laid last, of glyphs blended over the
    // plate (no column of Qt's, which was drawn over the old plate).
    bool CanDrawAgain() const { return laidValid_ && shownValid_ && !columnsLaid_ && unshownFirst_ > unshownLast_; }

    // Places text as QPainter::drawText draws it at the top of box (logical
    // pixels), right- or left-aligned, and condensed to the box's width when
    // it is wider (see QtLabel::Paint), over the plate, in a frame of this
    // size and ratio (Format_RGB32), cut at the box. False, with nothing
    // laid, where it cannot be drawn this way, or, unless mayRender, where
    // Qt would first have to draw a glyph or a column (only the
    // user-interface thread uses Qt's painter and fonts). The text is UTF-8;
    // anything but the value texts' characters is left to the painter.
    bool Lay(const FramePixels& frame, const QRect& box, bool alignRight, std::string_view text, QRgb color,
             bool mayRender);
    // The device pixels where the laid text differs from the one last drawn
    // with DrawLaid; the whole plate when nothing was drawn since it was set.
    // The caller knows whether the box still shows that last drawing.
    QRect Changed() const;
    // Draws the laid text's columns into the frame, within a clip.
    void DrawLaid(const FramePixels& frame, const QRect& clip);
    // The device pixels the glyphs of the text laid last ink, and of the one
    // drawn last, cut at the plate; empty for no glyph.
    const QRect& LaidInk() const { return laidInk_; }
    const QRect& ShownInk() const { return shownInk_; }
    // Whether a glyph of the text laid last inks outside the plate too, as
    // the painter draws it unclipped: at some scales an antialiased edge of
    // a glyph at the box's edge falls a device pixel outside it, where the
    // text is drawn by the painter alone.
    bool LaidSpills() const { return laidSpills_; }

    // The longest text drawn this way.
    static constexpr std::size_t kLongest = 32;
    // How many characters are drawn this way.
    static constexpr std::size_t kValueCharacterCount = 15;

private:
    struct Glyph {
        quint32 index = 0;
        qreal advance = 0;
    };
    // A glyph at one place: the device columns it inks, first to last (none
    // when last < first), and its coverage of each pixel of its ink's box.
    // Grey coverage blends the one way Qt's painter blends it (see
    // DrawLaid); subpixel coverage is left to Qt (see RenderColumns).
    struct Stamp {
        int first = 0;
        int last = -1;
        QRect rect;
        std::vector<std::uint8_t> coverage;
        bool gray = true;
        // Whether the glyph inks pixels outside the plate too.
        bool spills = false;
        // A grey glyph blended over the plate numbered alonePlate, in ink,
        // alone, over its rect: what its columns show where no other glyph
        // reaches them. Its room is made with the stamp; it is drawn the
        // first time it is needed (none is drawn over plate 0).
        mutable std::vector<quint32> alone;
        mutable std::uint64_t alonePlate = 0;
        mutable quint32 aloneInk = 0;
    };
    using StampKey = std::tuple<quint32, qreal, qreal>;
    // The stamp each character place used last time, with the device
    // columns and rows it inks and whether it is grey, so that laying and
    // drawing a text read no stamp but those of the glyphs that change (each
    // stamp lies in memory of its own, which a tick would find cold).
    struct Placed {
        StampKey key;
        const Stamp* stamp = nullptr;
        int first = 0;
        int last = -1;
        int top = 0;
        int bottom = -1;
        bool gray = true;
        bool spills = false;
    };
    // The device columns and rows that glyphs ink, cut at a plate.
    struct Inked {
        int first = 0;
        int last = -1;
        int top = 0;
        int bottom = -1;
        static Inked None(const QRect& plate) {
            return {plate.right() + 1, plate.left() - 1, plate.bottom() + 1, plate.top() - 1};
        }
        static Inked All(const QRect& plate) { return {plate.left(), plate.right(), plate.top(), plate.bottom()}; }
        void Add(const Placed& glyph, const QRect& plate) {
            if (glyph.first > glyph.last) return;
            first = std::min(first, std::max(glyph.first, plate.left()));
            last = std::max(last, std::min(glyph.last, plate.right()));
            top = std::min(top, glyph.top);
            bottom = std::max(bottom, glyph.bottom);
        }
    };
    // What laying only a text's changed places came to: laid, failed, or
    // left to laying the whole text.
    enum class Relaying { Laid, Failed, Whole };
    // A column of the box: where it is, the glyphs that reach into it, in the
    // order they are drawn, and their colour.
    static constexpr int kDeepest = 3;
    struct ColumnKey {
        int x = 0;
        QRgb color = 0;
        std::array<const Stamp*, kDeepest> glyphs{};
        bool operator==(const ColumnKey&) const = default;
    };
    struct ColumnHash {
        std::size_t operator()(const ColumnKey& key) const;
    };
    // A column's pixels, as an offset into columnPixels_; kPlateColumn for
    // a column no glyph reaches, which shows the plate, and kBlendColumn for
    // one whose glyphs are all grey, blended into the plate as it is drawn.
    static constexpr std::uint32_t kPlateColumn = 0xFFFFFFFF;
    static constexpr std::uint32_t kBlendColumn = 0xFFFFFFFD;

    // The known glyph of a value text's character; null where there is none,
    // or, unless mayRender, where it is not known yet.
    const Glyph* GlyphFor(char character, bool mayRender);
    // Learns a character's glyph into known, where mayRender.
    KALUPA_COLD const Glyph* LearnGlyphFor(Glyph& known, char character, bool mayRender);
    // Asks the font for a character's glyph; index 0 where it has none.
    KALUPA_COLD Glyph LearnGlyph(char character) const;
    // Null where the stamp is not known yet and may not be found.
    const Stamp* StampFor(const FramePixels& frame, const QRect& box, quint32 index, qreal penX, qreal scale,
                            bool mayRender);
    // Has Qt draw a glyph at its place and keeps its coverage.
    KALUPA_COLD const Stamp* RenderStamp(const FramePixels& frame, const QRect& box, quint32 index, qreal penX,
                                         qreal scale);
    // A scratch picture the frame's size and ratio, made for one drawing by
    // Qt and let go after it (it is the frame's size, and the drawings are few).
    static QImage Scratch(const FramePixels& frame);
    // Has Qt draw the laid glyphs over the plate and keeps the columns it drew.
    void RenderColumns(const FramePixels& frame, const QRect& box, qreal scale, QRgb color);
    // Forgets every stamp and where each was placed.
    KALUPA_COLD void ForgetStamps();
    void ForgetColumns();
    // Forgets what each column was laid and shown with, not the columns Qt drew.
    void ForgetLaidColumns();
    // After a laying: the glyphs laid, in this colour, are the text's.
    void KeepLaidGlyphs(QRgb color, std::string_view text, bool alignRight);
    // Adds the ink of the glyphs laid at places first to end to the ink laid.
    void KeepInkOf(std::size_t first, std::size_t end);
    // Lays again only the places whose characters changed since the last
    // laying, where nothing else moves.
    Relaying LayChangedPlaces(const FramePixels& frame, const QRect& box, bool alignRight, std::string_view text,
                              QRgb color, bool mayRender);
    // The glyph for a character at a place, keyed by its stamp; null where
    // the stamp is not known yet and may not be found.
    const Placed* PlaceFor(std::size_t place, char character, const StampKey& key, const FramePixels& frame,
                           const QRect& box, bool mayRender);
    // Marks what glyphs ink as not shown yet.
    void Unshow(const Inked& inked);
    // After a drawing: the columns laid are the ones shown.
    void MarkShown();
    // Draws the laid text of blended glyphs alone into the part of the
    // frame, over the plate already there.
    void DrawBlended(const FramePixels& frame, const QRect& part, quint32 ink);
    // Draws a glyph over the plate alone, in ink, and keeps the drawing.
    KALUPA_COLD const quint32* DrawAloneOverPlate(const Stamp& stamp, quint32 ink);

    // What a tick reads comes first, together, so that it lies in a page or
    // two; the stamps and columns it finds through them, and what only
    // learning or Qt's drawing uses, follow.
    QFont font_;
    GreyColumns greyColumns_;
    QRawFont rawFont_;
    bool validFont_;
    // The extents are for this box at this scale.
    qreal stampRatio_ = 0;
    QRect stampBox_;
    // Counts the plates set, from 1, so that a glyph's drawing over the plate
    // is known for the plate it was drawn over.
    std::uint64_t plateNumber_ = 0;
    // The plate's own pixels, which UpdatePlate writes.
    uchar* plateBits_ = nullptr;
    qsizetype plateStride_ = 0;
    QRect plateRect_;
    // What the glyphs laid last and drawn last ink, and whether those laid
    // ink outside the plate.
    QRect laidInk_;
    QRect shownInk_;
    bool laidSpills_ = false;
    // DeviceBoxIn's last answer and what it was asked.
    bool deviceKnown_ = false;
    QRect deviceOf_;
    qreal deviceRatio_ = 0;
    QRect deviceFrame_;
    QRect device_;
    // The laid text's length: its glyphs and their places are placed_'s
    // first, valid while laidValid_. While keysComplete_, they are the last
    // laying's, and every column was laid for them in keysColor_.
    std::size_t laidCount_ = 0;
    QRgb keysColor_ = 0;
    bool keysComplete_ = false;
    // The last laying's text and alignment.
    bool laidAlignRight_ = false;
    std::array<char, kLongest> laidText_{};
    // The columns laid anew since the last drawing (indexes into the plate's
    // columns), and the device rows that glyphs laid anew or gone ink.
    int unshownFirst_ = 0;
    int unshownLast_ = -1;
    int unshownTop_ = 0;
    int unshownBottom_ = -1;
    bool laidValid_ = false;
    bool shownValid_ = false;
    // Whether laidKeys_, laid_ and shownKeys_ hold the columns: not while
    // the text is of blended glyphs alone.
    bool columnsLaid_ = true;
    // By the character's place among the value texts' characters; index 0
    // where there is none yet.
    std::array<Glyph, kValueCharacterCount> glyphs_{};
    std::array<Placed, kLongest> placed_{};

    struct StampHash {
        std::size_t operator()(const StampKey& key) const;
    };
    // (A tick that changes a digit looks its stamp up here: one bucket, not a walk down a tree.)
    std::unordered_map<StampKey, Stamp, StampHash> stamps_;
    QImage plate_;
    // Columns drawn by Qt, all of plateRect_'s height, one after another.
    std::unordered_map<ColumnKey, std::uint32_t, ColumnHash> columns_;
    std::vector<QRgb> columnPixels_;
    // Each column of the plate with what it shows, as laid and as last drawn.
    std::vector<ColumnKey> laidKeys_;
    std::vector<std::uint32_t> laid_;
    std::vector<ColumnKey> shownKeys_;
    // The stamp each character used last time at each place, by its place
    // among the value texts' characters; as many places as the longest text
    // laid (a percentage takes four, where a kilobyte text takes a dozen).
    std::vector<std::array<Placed, kValueCharacterCount>> placedByCharacter_;
};

}  // namespace kalupa
