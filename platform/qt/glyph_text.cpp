#include "platform/qt/glyph_text.h"

#include <QGlyphRun>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/hot.h"
#include "platform/qt/box_math.h"
#include "platform/qt/pixel_blend.h"

namespace kalupa {
namespace {

// The characters of the percentages and kilobyte texts: digits, group and
// decimal separators, "%" and "KB". The labels' font is not kerned (ToQFont),
// so their advances add up to the text's width. ("FULL" is not among them;
// that rare text goes through the painter.)
constexpr std::string_view kCharacters = "0123456789,.%KB";

constexpr bool IsValueCharacter(char character) {
    return character != '\0' && kCharacters.find(character) != std::string_view::npos;
}

// Which characters IsValueCharacter takes, looked up without a search.
constexpr std::array<bool, 128> kValueCharacters = [] {
    std::array<bool, 128> table{};
    for (int character = 0; character < 128; ++character) table[character] = IsValueCharacter(static_cast<char>(character));
    return table;
}();

static_assert(kCharacters.size() == GlyphText::kValueCharacterCount);

// Where each of them is in kCharacters (only theirs are looked up).
constexpr std::array<std::uint8_t, 128> kCharacterIndexes = [] {
    std::array<std::uint8_t, 128> indexes{};
    for (std::size_t i = 0; i < kCharacters.size(); ++i) indexes[static_cast<unsigned char>(kCharacters[i])] = static_cast<std::uint8_t>(i);
    return indexes;
}();

// Columns kept at most, in pixels: a few thousand columns of a value text,
// enough for every digit at every place it takes and the pairs that meet in
// a column. Past it, they are drawn anew.
constexpr std::size_t kMostColumnPixels = 1 << 16;

// A column laid whose pixels are not drawn yet.
constexpr std::uint32_t kMissingColumn = 0xFFFFFFFE;

// Blends a glyph's coverage over the columns first to last of rows top to
// bottom of a frame.
KALUPA_HOT void BlendColumns(const FramePixels& frame, const QRect& stampRect, const std::uint8_t* stampCoverage,
                             int first, int last, int top, int bottom, quint32 ink) {
    if (first > last) return;
    // (Each row's start worked out as the last one's plus a row: the writes
    // to the frame could be to anything an int is, so what is read of the
    // boxes in the loop would be read again at every row.)
    const int coverageWidth = stampRect.width();
    const int count = last - first + 1;
    const std::uint8_t* coverage = stampCoverage +
                                   static_cast<std::ptrdiff_t>(top - stampRect.top()) * coverageWidth +
                                   (first - stampRect.left());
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

}  // namespace

KALUPA_HOT std::size_t GlyphText::ColumnHash::operator()(const ColumnKey& key) const {
    std::size_t hash = std::hash<int>{}(key.x) * 31 + key.color;
    for (const Stamp* glyph : key.glyphs) hash = hash * 1000003 ^ std::hash<const Stamp*>{}(glyph);
    return hash;
}

KALUPA_HOT std::size_t GlyphText::StampHash::operator()(const StampKey& key) const {
    const auto& [index, penX, scale] = key;
    std::size_t hash = std::hash<quint32>{}(index);
    hash = hash * 1000003 ^ std::hash<qreal>{}(penX);
    return hash * 1000003 ^ std::hash<qreal>{}(scale);
}

GlyphText::GlyphText(const QFont& font, GreyColumns greyColumns)
    : font_(font), greyColumns_(greyColumns), rawFont_(QRawFont::fromFont(font)), validFont_(rawFont_.isValid()) {}

KALUPA_HOT QRect GlyphText::DeviceBox(const QRect& box, qreal ratio) {
    // Each edge goes to the nearest device pixel edge, as Qt maps a clip
    // region: the box's far edges, not its size, are scaled.
    return QRect(QPoint(qRound(box.left() * ratio), qRound(box.top() * ratio)),
                 QPoint(qRound((box.right() + 1) * ratio) - 1, qRound((box.bottom() + 1) * ratio) - 1));
}

void GlyphText::SetPlate(QImage plate, const QRect& rect) {
    // The stamps are cut at the plate's edges.
    if (rect != plateRect_) {
        ForgetStamps();
        stampRatio_ = 0;
    }
    plate_ = std::move(plate);
    ++plateNumber_;
    // (Its own pixels, not shared with the picture it came from, so that
    // UpdatePlate writes to this plate alone.)
    plateBits_ = plate_.isNull() ? nullptr : plate_.bits();
    plateStride_ = plate_.bytesPerLine();
    plateRect_ = rect;
    shownInk_ = QRect();
    const auto width = static_cast<std::size_t>(std::max(0, rect.width()));
    laidKeys_.resize(width);
    laid_.assign(width, kPlateColumn);
    shownKeys_.assign(width, ColumnKey{});
    ForgetColumns();
}

void GlyphText::ForgetStamps() {
    // (Filled in place: a new array would be made on the stack, deepening
    // the frame of every laying by the size of placedByCharacter_.)
    stamps_.clear();
    placed_.fill({});
    for (auto& places : placedByCharacter_) places.fill({});
}

void GlyphText::ForgetColumns() {
    columns_.clear();
    columnPixels_.clear();
    ForgetLaidColumns();
}

void GlyphText::ForgetLaidColumns() {
    // No key has a column left of every box, so none matches these.
    std::fill(laidKeys_.begin(), laidKeys_.end(), ColumnKey{-1});
    columnsLaid_ = true;
    unshownFirst_ = 0;
    unshownLast_ = static_cast<int>(laidKeys_.size()) - 1;
    unshownTop_ = plateRect_.top();
    unshownBottom_ = plateRect_.bottom();
    keysComplete_ = false;
    laidValid_ = false;
    shownValid_ = false;
}

// (Put in Lay, its one caller, at each character of a text.)
[[gnu::always_inline]] inline const GlyphText::Glyph* GlyphText::GlyphFor(char character, bool mayRender) {
    const auto code = static_cast<unsigned char>(character);
    if (code >= kValueCharacters.size() || !kValueCharacters[code]) return nullptr;
    Glyph& known = glyphs_[kCharacterIndexes[code]];
    return known.index != 0 ? &known : LearnGlyphFor(known, character, mayRender);
}

const GlyphText::Glyph* GlyphText::LearnGlyphFor(Glyph& known, char character, bool mayRender) {
    if (!mayRender) return nullptr;
    known = LearnGlyph(character);
    return known.index != 0 ? &known : nullptr;
}

GlyphText::Glyph GlyphText::LearnGlyph(char character) const {
    QList<quint32> indexes = rawFont_.glyphIndexesForString(QString(QChar::fromLatin1(character)));
    if (indexes.size() != 1 || indexes[0] == 0) return {};
    QList<QPointF> advances = rawFont_.advancesForGlyphIndexes(indexes);
    if (advances.size() != 1) return {};
    return {indexes[0], advances[0].x()};
}

QImage GlyphText::Scratch(const FramePixels& frame) {
    QImage scratch(frame.rect.size(), QImage::Format_RGB32);
    scratch.setDevicePixelRatio(frame.ratio);
    return scratch;
}

KALUPA_HOT const GlyphText::Stamp* GlyphText::StampFor(const FramePixels& frame, const QRect& box, quint32 index,
                                                         qreal penX, qreal scale, bool mayRender) {
    auto found = stamps_.find({index, penX, scale});
    if (found != stamps_.end()) return &found->second;
    if (!mayRender) return nullptr;
    return RenderStamp(frame, box, index, penX, scale);
}

const GlyphText::Stamp* GlyphText::RenderStamp(const FramePixels& frame, const QRect& box, quint32 index, qreal penX,
                                                 qreal scale) {
    // Qt draws the one glyph white on black at the same place and scale; each
    // pixel's red is the glyph's coverage of it.
    QImage scratch = Scratch(frame);
    scratch.fill(Qt::black);
    {
        // Unclipped: the painter draws a text that fits its box unclipped,
        // antialiased edges and all (see Spills).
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
    Stamp stamp;
    // Ink outside the plate, which the painter draws there and a drawing
    // within the plate cannot (at some scales an edge of a glyph at the
    // box's edge falls a device pixel outside it).
    // (A glyph's ink stands out of its place by a few pixels at most: the
    // rows and columns around the plate are looked at.)
    const QRect within = Common(plateRect_, scratch.rect());
    const int reach = qCeil(8 * frame.ratio);
    const QRect around = Common(plateRect_.adjusted(-reach, -reach, reach, reach), scratch.rect());
    for (int y = around.top(); y <= around.bottom() && !stamp.spills; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        for (int x = around.left(); x <= around.right(); ++x) {
            if ((row[x] & 0xFFFFFF) && !within.contains(x, y)) {
                stamp.spills = true;
                break;
            }
        }
    }
    for (int y = plateRect_.top(); y <= plateRect_.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        for (int x = plateRect_.left(); x <= plateRect_.right(); ++x)
            if (row[x] & 0xFFFFFF) stamp.rect |= QRect(x, y, 1, 1);
    }
    stamp.first = stamp.rect.isEmpty() ? plateRect_.right() + 1 : stamp.rect.left();
    stamp.last = stamp.rect.isEmpty() ? plateRect_.left() - 1 : stamp.rect.right();
    // Its coverage and a grey glyph's drawing over the plate (drawn when it
    // is first needed) are allocated one after the other, so that a tick
    // finds them side by side.
    const auto area = static_cast<std::size_t>(stamp.rect.width()) * static_cast<std::size_t>(stamp.rect.height());
    stamp.coverage.reserve(area);
    for (int y = stamp.rect.top(); y <= stamp.rect.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        for (int x = stamp.rect.left(); x <= stamp.rect.right(); ++x) {
            stamp.coverage.push_back(static_cast<std::uint8_t>(qRed(row[x])));
            // Coloured fringes are subpixel text, which blends per channel.
            if (qRed(row[x]) != qGreen(row[x]) || qGreen(row[x]) != qBlue(row[x])) stamp.gray = false;
        }
    }
    if (stamp.gray) stamp.alone.resize(area);
    return &stamps_.emplace(StampKey{index, penX, scale}, std::move(stamp)).first->second;
}

KALUPA_HOT bool GlyphText::Lay(const FramePixels& frame, const QRect& box, bool alignRight, std::string_view text,
                               QRgb color, bool mayRender) {
    laidValid_ = false;
    const qreal ratio = frame.ratio;
    if (!frame.rgb32 || text.size() > kLongest || !validFont_ || !plateBits_ ||
        DeviceBoxIn(box, frame) != plateRect_)
        return false;
    switch (LayChangedPlaces(frame, box, alignRight, text, color, mayRender)) {
        case Relaying::Laid: return true;
        case Relaying::Failed: return false;
        case Relaying::Whole: break;
    }
    // (Pointers into the known glyphs: a tick writes no more than its text's.)
    std::array<const Glyph*, kLongest> glyphs;
    qreal naturalWidth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        glyphs[i] = GlyphFor(text[i], mayRender);
        if (!glyphs[i]) return false;
        naturalWidth += glyphs[i]->advance;
    }
    if (ratio != stampRatio_ || box != stampBox_) {
        if (!mayRender) return false;
        ForgetStamps();
        ForgetColumns();
        stampRatio_ = ratio;
        stampBox_ = box;
    }
    if (placedByCharacter_.size() < text.size()) placedByCharacter_.resize(text.size());
    // The painter's placement: at the top, from the right or the left edge;
    // a text wider than the box is laid out at its own width from the box's
    // left and squeezed into it.
    const int textWidth = qRound(naturalWidth);
    qreal scale = 1.0;
    qreal penX = alignRight ? box.width() - naturalWidth : 0.0;
    if (textWidth > box.width()) {
        scale = static_cast<qreal>(box.width()) / textWidth;
        penX = alignRight ? textWidth - naturalWidth : 0.0;
    }
    // Each column of the plate gets the glyphs that reach into it, in order.
    const int left = plateRect_.left();
    // A text of grey glyphs alone is its plate with each glyph blended over
    // it: no column needs a look of its own. Its columns are laid anew when a
    // text that needs them follows.
    bool blends = greyColumns_ == GreyColumns::Blended;
    // Only the columns of glyphs that came, went or moved since the last
    // laying can show other glyphs now; the rest keep what they were laid with.
    // (And only the rows those glyphs ink, where glyphs are blended.) Each
    // place holds the glyph laid there last until it is given its new one;
    // from here on, until this laying is done, they are not all the last
    // laying's.
    bool allDirty = !keysComplete_ || color != keysColor_;
    // A text that only takes another colour changes where its glyphs ink,
    // where they are blended: each glyph laid is added below.
    const bool recolouredOnly = keysComplete_ && color != keysColor_;
    keysComplete_ = false;
    Inked dirty = Inked::None(plateRect_);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A text that changes in its last digits finds the others' stamps
        // where they were last time, without a search.
        const StampKey key{glyphs[i]->index, penX, scale};
        const bool laidHere = i < laidCount_;
        if (!placed_[i].stamp || placed_[i].key != key) {
            const Placed* now = PlaceFor(i, text[i], key, frame, box, mayRender);
            if (!now) return false;
            if (laidHere) dirty.Add(placed_[i], plateRect_);
            placed_[i] = *now;
            dirty.Add(placed_[i], plateRect_);
        } else if (!laidHere) {
            dirty.Add(placed_[i], plateRect_);
        }
        blends = blends && placed_[i].gray;
        penX += glyphs[i]->advance;
    }
    // The glyphs past the end of a shorter text are gone.
    for (std::size_t i = text.size(); i < laidCount_; ++i) dirty.Add(placed_[i], plateRect_);
    laidCount_ = text.size();
    laidInk_ = QRect();
    laidSpills_ = false;
    KeepInkOf(0, laidCount_);
    if (!blends && !columnsLaid_) {
        ForgetLaidColumns();
        allDirty = true;
    }
    if (allDirty && blends && recolouredOnly && !columnsLaid_) {
        for (std::size_t i = 0; i < laidCount_; ++i) dirty.Add(placed_[i], plateRect_);
    } else if (allDirty) {
        dirty = Inked::All(plateRect_);
    }
    Unshow(dirty);
    if (blends) {
        columnsLaid_ = false;
        KeepLaidGlyphs(color, text, alignRight);
        return true;
    }
    // Glyphs are laid left to right: where their ink starts in that order
    // too, the search for a column's glyphs ends at the first that starts
    // right of it.
    bool inOrder = true;
    for (std::size_t i = 1; i < laidCount_; ++i) inOrder = inOrder && placed_[i - 1].first <= placed_[i].first;
    bool missing = false;
    std::size_t glyph = 0;
    for (int x = dirty.first - left; x <= dirty.last - left; ++x) {
        ColumnKey key{left + x};
        int depth = 0;
        // Those wholly left of this column are done with.
        while (glyph < laidCount_ && placed_[glyph].last < left + x) ++glyph;
        for (std::size_t i = glyph; i < laidCount_; ++i) {
            if (placed_[i].first > left + x) {
                if (inOrder) break;
                continue;
            }
            if (placed_[i].last < left + x) continue;
            if (depth == kDeepest) return false;
            key.glyphs[depth++] = placed_[i].stamp;
        }
        if (depth == 0) {
            laidKeys_[x] = key;
            laid_[x] = kPlateColumn;
            continue;
        }
        key.color = color;
        if (key == laidKeys_[x] && laid_[x] != kMissingColumn) continue;
        laidKeys_[x] = key;
        bool columnBlends = greyColumns_ == GreyColumns::Blended;
        for (int i = 0; i < depth; ++i) columnBlends = columnBlends && key.glyphs[i]->gray;
        if (columnBlends) {
            laid_[x] = kBlendColumn;
            continue;
        }
        const auto found = columns_.find(key);
        laid_[x] = found == columns_.end() ? kMissingColumn : found->second;
        missing = missing || found == columns_.end();
    }
    if (missing) {
        if (!mayRender) return false;
        RenderColumns(frame, box, scale, color);
    }
    KeepLaidGlyphs(color, text, alignRight);
    return true;
}

KALUPA_HOT GlyphText::Relaying GlyphText::LayChangedPlaces(const FramePixels& frame, const QRect& box,
                                                           bool alignRight, std::string_view text, QRgb color,
                                                           bool mayRender) {
    // Where the last laying blended its glyphs, in this colour, box and
    // scale, a text as long whose changed characters advance as far as the
    // ones they replace puts every other glyph where it was: only the
    // changed places are laid again (most often the last digit or two).
    if (!keysComplete_ || columnsLaid_ || color != keysColor_ || text.size() != laidCount_ ||
        alignRight != laidAlignRight_ || frame.ratio != stampRatio_ || box != stampBox_)
        return Relaying::Whole;
    std::array<std::uint8_t, kLongest> changed;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == laidText_[i]) continue;
        const Glyph* glyph = GlyphFor(text[i], mayRender);
        if (!glyph || glyph->advance != glyphs_[kCharacterIndexes[static_cast<unsigned char>(laidText_[i])]].advance)
            return Relaying::Whole;
        changed[count++] = static_cast<std::uint8_t>(i);
    }
    keysComplete_ = false;
    Inked dirty = Inked::None(plateRect_);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = changed[k];
        const Glyph& glyph = glyphs_[kCharacterIndexes[static_cast<unsigned char>(text[i])]];
        const auto& [index, penX, scale] = placed_[i].key;
        const Placed* now = PlaceFor(i, text[i], {glyph.index, penX, scale}, frame, box, mayRender);
        if (!now) return Relaying::Failed;
        dirty.Add(placed_[i], plateRect_);
        placed_[i] = *now;
        dirty.Add(placed_[i], plateRect_);
        // A glyph that does not blend needs every column laid.
        if (!now->gray) return Relaying::Whole;
    }
    Unshow(dirty);
    // Glyphs that take another's place ink much where it did: the ink laid
    // grows by theirs (and may stay a little larger than it is until the
    // next whole laying).
    for (std::size_t k = 0; k < count; ++k) KeepInkOf(changed[k], changed[k] + 1U);
    KeepLaidGlyphs(color, text, alignRight);
    return Relaying::Laid;
}

KALUPA_HOT const GlyphText::Placed* GlyphText::PlaceFor(std::size_t place, char character, const StampKey& key,
                                                        const FramePixels& frame, const QRect& box, bool mayRender) {
    // A digit that changes finds its stamp where that digit was last at this
    // place, most often at the same pen position.
    Placed& last = placedByCharacter_[place][kCharacterIndexes[static_cast<unsigned char>(character)]];
    if (!last.stamp || last.key != key) {
        const auto& [index, penX, scale] = key;
        const Stamp* stamp = StampFor(frame, box, index, penX, scale, mayRender);
        if (!stamp) return nullptr;
        last = {key, stamp, stamp->first, stamp->last, stamp->rect.top(), stamp->rect.bottom(), stamp->gray,
                stamp->spills};
    }
    return &last;
}

KALUPA_HOT void GlyphText::Unshow(const Inked& inked) {
    // Only these columns can show other glyphs than when last drawn.
    unshownFirst_ = std::min(unshownFirst_, inked.first - plateRect_.left());
    unshownLast_ = std::max(unshownLast_, inked.last - plateRect_.left());
    unshownTop_ = std::min(unshownTop_, inked.top);
    unshownBottom_ = std::max(unshownBottom_, inked.bottom);
}

KALUPA_HOT void GlyphText::KeepLaidGlyphs(QRgb color, std::string_view text, bool alignRight) {
    keysComplete_ = true;
    keysColor_ = color;
    std::copy(text.begin(), text.end(), laidText_.begin());
    laidAlignRight_ = alignRight;
    laidValid_ = true;
}

void GlyphText::RenderColumns(const FramePixels& frame, const QRect& box, qreal scale, QRgb color) {
    const auto height = static_cast<std::size_t>(plateRect_.height());
    if (columnPixels_.size() + laid_.size() * height > kMostColumnPixels) {
        // Drawn anew from here: every column of this text is to be drawn.
        const std::vector<ColumnKey> keys = laidKeys_;
        ForgetColumns();
        laidKeys_ = keys;
        for (std::size_t x = 0; x < laid_.size(); ++x)
            if (laid_[x] != kPlateColumn) laid_[x] = kMissingColumn;
    }
    QImage scratch = Scratch(frame);
    for (int y = 0; y < plateRect_.height(); ++y)
        std::memcpy(scratch.scanLine(plateRect_.top() + y) + plateRect_.left() * 4, plate_.constScanLine(y),
                    static_cast<std::size_t>(plateRect_.width()) * 4);
    {
        QPainter painter(&scratch);
        painter.setClipRect(box);
        painter.translate(box.left(), box.top());
        painter.scale(scale, 1.0);
        painter.setPen(QColor::fromRgb(color));
        QGlyphRun run;
        run.setRawFont(rawFont_);
        QList<quint32> indexes;
        QList<QPointF> places;
        for (std::size_t i = 0; i < laidCount_; ++i) {
            indexes.append(std::get<0>(placed_[i].key));
            places.append(QPointF(std::get<1>(placed_[i].key), 0));
        }
        run.setGlyphIndexes(indexes);
        run.setPositions(places);
        painter.drawGlyphRun(QPointF(0, rawFont_.ascent()), run);
    }
    for (std::size_t x = 0; x < laid_.size(); ++x) {
        if (laid_[x] != kMissingColumn) continue;
        const auto offset = static_cast<std::uint32_t>(columnPixels_.size());
        const int column = plateRect_.left() + static_cast<int>(x);
        for (int y = plateRect_.top(); y <= plateRect_.bottom(); ++y)
            columnPixels_.push_back(reinterpret_cast<const QRgb*>(scratch.constScanLine(y))[column]);
        columns_.emplace(laidKeys_[x], offset);
        laid_[x] = offset;
    }
}

KALUPA_HOT QRect GlyphText::Changed() const {
    if (!laidValid_) return {};
    if (!shownValid_) return plateRect_;
    if (!columnsLaid_) {
        // Blended glyphs: the rows of every column laid anew that the glyphs
        // which came or went ink are drawn again; the rest shows as before.
        if (unshownFirst_ > unshownLast_ || unshownTop_ > unshownBottom_) return {};
        return QRect(QPoint(plateRect_.left() + unshownFirst_, unshownTop_),
                     QPoint(plateRect_.left() + unshownLast_, unshownBottom_));
    }
    // A column that shows the same glyphs in the same colour as before is
    // left alone: only the others, where old and new glyphs differ, are
    // drawn again.
    int first = -1;
    int last = -1;
    for (int x = std::max(unshownFirst_, 0); x <= unshownLast_; ++x) {
        if (laidKeys_[static_cast<std::size_t>(x)] == shownKeys_[static_cast<std::size_t>(x)]) continue;
        if (first < 0) first = x;
        last = x;
    }
    if (first < 0) return {};
    return QRect(plateRect_.left() + first, plateRect_.top(), last - first + 1, plateRect_.height());
}

KALUPA_HOT void GlyphText::DrawLaid(const FramePixels& frame, const QRect& clip) {
    if (!laidValid_) return;
    const QRect part = Common(Common(clip, plateRect_), frame.rect);
    if (part.isEmpty()) {
        MarkShown();
        return;
    }
    uchar* const pixels = frame.bits;
    const qsizetype stride = frame.stride;
    const int left = plateRect_.left();
    // The plate first, row by row; then the columns Qt drew, each a run of
    // pixels; then the grey glyphs in the order they are laid, each blended
    // into the columns that blend.
    CopyRows(frame, part.left(), part.top(), part.bottom(),
             plateBits_ + (part.top() - plateRect_.top()) * plateStride_ + (part.left() - left) * 4, plateStride_,
             part.width());
    const quint32 ink = keysColor_ | 0xFF000000;
    if (!columnsLaid_) {
        DrawBlended(frame, part, ink);
        MarkShown();
        return;
    }
    for (int x = part.left(); x <= part.right(); ++x) {
        const std::uint32_t column = laid_[static_cast<std::size_t>(x - left)];
        if (column == kPlateColumn || column == kBlendColumn) continue;
        const QRgb* source = columnPixels_.data() + column + (part.top() - plateRect_.top());
        uchar* target = pixels + part.top() * stride + x * 4;
        for (int y = part.top(); y <= part.bottom(); ++y, ++source, target += stride)
            *reinterpret_cast<QRgb*>(target) = *source;
    }
    for (std::size_t i = 0; i < laidCount_; ++i) {
        // Most glyphs lie outside the columns that changed.
        if (placed_[i].first > part.right() || placed_[i].last < part.left()) continue;
        const Stamp& stamp = *placed_[i].stamp;
        const QRect inked = Common(stamp.rect, part);
        // Each run of columns that blend, row by row.
        for (int first = inked.left(); first <= inked.right();) {
            if (laid_[static_cast<std::size_t>(first - left)] != kBlendColumn) {
                ++first;
                continue;
            }
            int end = first + 1;
            while (end <= inked.right() && laid_[static_cast<std::size_t>(end - left)] == kBlendColumn) ++end;
            BlendColumns(frame, stamp.rect, stamp.coverage.data(), first, end - 1, inked.top(), inked.bottom(), ink);
            first = end;
        }
    }
    MarkShown();
}

KALUPA_HOT void GlyphText::DrawBlended(const FramePixels& frame, const QRect& part, quint32 ink) {
    // The glyphs that ink the part, in the order they are laid.
    std::array<const Placed*, kLongest> inking;
    std::size_t count = 0;
    for (std::size_t i = 0; i < laidCount_; ++i)
        if (placed_[i].first <= part.right() && placed_[i].last >= part.left()) inking[count++] = &placed_[i];
    for (std::size_t k = 0; k < count; ++k) {
        const Stamp& stamp = *inking[k]->stamp;
        const QRect inked = Common(stamp.rect, part);
        if (inked.isEmpty()) continue;
        // The columns no other of them reaches show this glyph over the plate
        // and nothing else: those are copied from its drawing over the plate
        // alone. Where another reaches, it is blended over what lies there.
        int aloneFirst = inked.left();
        int aloneLast = inked.right();
        for (std::size_t j = 0; j < count; ++j) {
            const Placed& other = *inking[j];
            if (j == k || other.last < aloneFirst || other.first > aloneLast) continue;
            if (other.first <= aloneFirst) aloneFirst = other.last + 1;
            else if (other.last >= aloneLast) aloneLast = other.first - 1;
            else aloneLast = aloneFirst - 1;
        }
        if (aloneFirst > aloneLast) {
            BlendColumns(frame, stamp.rect, stamp.coverage.data(), inked.left(), inked.right(), inked.top(),
                         inked.bottom(), ink);
            continue;
        }
        BlendColumns(frame, stamp.rect, stamp.coverage.data(), inked.left(), aloneFirst - 1, inked.top(),
                     inked.bottom(), ink);
        const bool drawn = stamp.alonePlate == plateNumber_ && stamp.aloneInk == ink;
        const quint32* alone = (drawn ? stamp.alone.data() : DrawAloneOverPlate(stamp, ink)) +
                               static_cast<std::ptrdiff_t>(inked.top() - stamp.rect.top()) * stamp.rect.width() +
                               (aloneFirst - stamp.rect.left());
        CopyRows(frame, aloneFirst, inked.top(), inked.bottom(), reinterpret_cast<const uchar*>(alone),
                 static_cast<qsizetype>(stamp.rect.width()) * 4, aloneLast - aloneFirst + 1);
        BlendColumns(frame, stamp.rect, stamp.coverage.data(), aloneLast + 1, inked.right(), inked.top(),
                     inked.bottom(), ink);
    }
}

const quint32* GlyphText::DrawAloneOverPlate(const Stamp& stamp, quint32 ink) {
    const int width = stamp.rect.width();
    for (int y = stamp.rect.top(); y <= stamp.rect.bottom(); ++y) {
        const auto* plate = reinterpret_cast<const quint32*>(plateBits_ + (y - plateRect_.top()) * plateStride_) +
                            (stamp.rect.left() - plateRect_.left());
        const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(y - stamp.rect.top()) * width;
        std::copy(plate, plate + width, stamp.alone.data() + row);
        BlendRun(stamp.alone.data() + row, stamp.coverage.data() + row, width, ink);
    }
    stamp.alonePlate = plateNumber_;
    stamp.aloneInk = ink;
    return stamp.alone.data();
}

KALUPA_HOT void GlyphText::KeepInkOf(std::size_t first, std::size_t end) {
    Inked inked = Inked::None(plateRect_);
    for (std::size_t i = first; i < end; ++i) {
        inked.Add(placed_[i], plateRect_);
        laidSpills_ = laidSpills_ || placed_[i].spills;
    }
    if (inked.first > inked.last || inked.top > inked.bottom) return;
    const QRect ink(QPoint(inked.first, inked.top), QPoint(inked.last, inked.bottom));
    if (laidInk_.isEmpty()) {
        laidInk_ = ink;
        return;
    }
    laidInk_ = QRect(QPoint(std::min(laidInk_.left(), ink.left()), std::min(laidInk_.top(), ink.top())),
                     QPoint(std::max(laidInk_.right(), ink.right()), std::max(laidInk_.bottom(), ink.bottom())));
}

void GlyphText::UpdatePlate(const FramePixels& from, const QRect& part) {
    const QRect changed = Common(Common(part, plateRect_), from.rect);
    if (changed.isEmpty() || !plateBits_) return;
    for (int y = changed.top(); y <= changed.bottom(); ++y)
        std::memcpy(plateBits_ + (y - plateRect_.top()) * plateStride_ + (changed.left() - plateRect_.left()) * 4,
                    from.bits + y * from.stride + changed.left() * 4, static_cast<std::size_t>(changed.width()) * 4);
    // Every glyph's drawing over the plate alone is for the old pixels.
    ++plateNumber_;
    // The columns Qt drew were drawn over the old pixels too; all are drawn
    // anew (a bar under a text of such columns moves seldom).
    if (columnsLaid_) ForgetColumns();
}

bool GlyphText::DrawAgain(const FramePixels& frame, const QRect& part) {
    // Blended glyphs need nothing but the plate and their coverage.
    if (!CanDrawAgain()) return false;
    DrawLaid(frame, part);
    return true;
}

KALUPA_HOT void GlyphText::MarkShown() {
    // Columns outside the ones laid anew show what they showed.
    const int first = std::max(unshownFirst_, 0);
    if (columnsLaid_ && first <= unshownLast_)
        std::copy(laidKeys_.begin() + first, laidKeys_.begin() + unshownLast_ + 1, shownKeys_.begin() + first);
    shownValid_ = true;
    shownInk_ = laidInk_;
    unshownFirst_ = static_cast<int>(laidKeys_.size());
    unshownLast_ = -1;
    unshownTop_ = plateRect_.bottom() + 1;
    unshownBottom_ = plateRect_.top() - 1;
}

}  // namespace kalupa
