#include "platform/qt/text_layout.h"

#include <QList>
#include <QPointF>
#include <QtMath>

namespace kalupa {

void TextLayout::StartOnNewBackground() {
    drawnInk_ = QRect();
    const auto width = static_cast<std::size_t>(std::max(0, background_.Rect().width()));
    columnGlyphs_.resize(width);
    columnSources_.assign(width, column_source::kBackground);
    drawnColumnGlyphs_.assign(width, ColumnKey{});
    ForgetColumns();
}

void TextLayout::ForgetRenderedGlyphs() {
    // (Filled in place: a new array would be made on the stack, deepening
    // the frame of every layout by the size of placedByCharacter_.)
    glyphs_.Forget();
    placed_.fill({});
    for (auto& positions : placedByCharacter_) positions.fill({});
}

void TextLayout::ForgetColumns() {
    columns_.Forget();
    ForgetColumnLayout();
}

void TextLayout::ForgetColumnLayout() {
    // No key has a column left of every box, so none matches these.
    std::fill(columnGlyphs_.begin(), columnGlyphs_.end(), ColumnKey{-1});
    usesColumns_ = true;
    dirtyFirst_ = 0;
    dirtyLast_ = static_cast<int>(columnGlyphs_.size()) - 1;
    dirtyTop_ = background_.Rect().top();
    dirtyBottom_ = background_.Rect().bottom();
    complete_ = false;
    valid_ = false;
    drawnValid_ = false;
}

// (The parts of LayOut, each put in it, its one caller.)
[[gnu::always_inline]] inline bool TextLayout::PlaceGlyphs(const FramePixels& frame, const QRect& box,
                                                           std::string_view text,
                                                           const std::array<const Glyph*, kLongestGlyphText>& glyphs,
                                                           Pen pen, bool mayRender, InkBounds& dirty, bool& blends) {
    const QRect rect = background_.Rect();
    // Each position holds the glyph placed there last until it is given its
    // new one; from here on, until this layout is done, they are not all the
    // last layout's.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A text that changes in its last digits finds the others' glyphs
        // where they were last time, without a search.
        const RenderedGlyphKey key{glyphs[i]->index, pen.x, pen.scale};
        const bool placedHere = i < count_;
        if (!placed_[i].glyph || placed_[i].key != key) {
            const PlacedGlyph* now = PlaceAt(i, text[i], key, frame, box, mayRender);
            if (!now) return false;
            if (placedHere) dirty.Add(placed_[i], rect);
            placed_[i] = *now;
            dirty.Add(placed_[i], rect);
        } else if (!placedHere) {
            dirty.Add(placed_[i], rect);
        }
        blends = blends && placed_[i].gray;
        pen.x += glyphs[i]->advance;
    }
    return true;
}

[[gnu::always_inline]] inline bool TextLayout::LayOutColumns(const FramePixels& frame, const QRect& box, qreal scale,
                                                             QRgb color, const InkBounds& dirty, bool mayRender) {
    // Each column of the background gets the glyphs that reach into it, in
    // order. Glyphs are placed left to right: where their ink starts in that
    // order too, the search for a column's glyphs ends at the first that
    // starts right of it.
    const int left = background_.Rect().left();
    bool inOrder = true;
    for (std::size_t i = 1; i < count_; ++i) inOrder = inOrder && placed_[i - 1].first <= placed_[i].first;
    bool missing = false;
    std::size_t glyph = 0;
    for (int x = dirty.first - left; x <= dirty.last - left; ++x) {
        ColumnKey key{left + x};
        int depth = 0;
        // Those wholly left of this column are done with.
        while (glyph < count_ && placed_[glyph].last < left + x) ++glyph;
        for (std::size_t i = glyph; i < count_; ++i) {
            if (placed_[i].first > left + x) {
                if (inOrder) break;
                continue;
            }
            if (placed_[i].last < left + x) continue;
            if (depth == kMostGlyphsInAColumn) return false;
            key.glyphs[depth++] = placed_[i].glyph;
        }
        if (depth == 0) {
            columnGlyphs_[x] = key;
            columnSources_[x] = column_source::kBackground;
            continue;
        }
        key.color = color;
        if (key == columnGlyphs_[x] && columnSources_[x] != column_source::kMissing) continue;
        columnGlyphs_[x] = key;
        bool columnBlends = greyColumns_ == GreyColumns::Blended;
        for (int i = 0; i < depth; ++i) columnBlends = columnBlends && key.glyphs[i]->gray;
        if (columnBlends) {
            columnSources_[x] = column_source::kBlended;
            continue;
        }
        columnSources_[x] = columns_.Find(key);
        missing = missing || columnSources_[x] == column_source::kMissing;
    }
    if (missing) {
        if (!mayRender) return false;
        DrawMissingColumns(frame, box, scale, color);
    }
    return true;
}

[[gnu::always_inline]] inline TextLayout::Pen TextLayout::PenFor(const QRect& box, bool alignRight,
                                                                  qreal naturalWidth) {
    // The painter's placement: at the top, from the right or the left edge;
    // a text wider than the box is laid out at its own width from the box's
    // left and squeezed into it.
    const int textWidth = qRound(naturalWidth);
    if (textWidth <= box.width()) return {alignRight ? box.width() - naturalWidth : 0.0, 1.0};
    return {alignRight ? textWidth - naturalWidth : 0.0, static_cast<qreal>(box.width()) / textWidth};
}

[[gnu::always_inline]] inline void TextLayout::MarkDirtyAfterPlacing(InkBounds& dirty, bool allDirty, bool blends,
                                                                     bool recolouredOnly) {
    const QRect rect = background_.Rect();
    if (!blends && !usesColumns_) {
        ForgetColumnLayout();
        allDirty = true;
    }
    if (allDirty && blends && recolouredOnly && !usesColumns_) {
        for (std::size_t i = 0; i < count_; ++i) dirty.Add(placed_[i], rect);
    } else if (allDirty) {
        dirty = InkBounds::All(rect);
    }
    MarkDirty(dirty);
}

KALUPA_HOT bool TextLayout::LayOut(const FramePixels& frame, const QRect& box, bool alignRight, std::string_view text,
                                   QRgb color, bool mayRender) {
    switch (LayOutChangedPositions(frame, box, alignRight, text, color, mayRender)) {
        case PartialLayout::Done: return true;
        case PartialLayout::Failed: return false;
        case PartialLayout::Whole: break;
    }
    // (Pointers into the known glyphs: a tick writes no more than its text's.)
    std::array<const Glyph*, kLongestGlyphText> glyphs;
    qreal naturalWidth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        glyphs[i] = glyphs_.GlyphFor(text[i], mayRender);
        if (!glyphs[i]) return false;
        naturalWidth += glyphs[i]->advance;
    }
    if (!glyphs_.RendersFor(frame.ratio, box)) {
        if (!mayRender) return false;
        ForgetRenderedGlyphs();
        ForgetColumns();
        glyphs_.RenderFor(frame.ratio, box);
    }
    if (placedByCharacter_.size() < text.size()) placedByCharacter_.resize(text.size());
    const Pen pen = PenFor(box, alignRight, naturalWidth);
    const QRect rect = background_.Rect();
    // A text of grey glyphs alone is its background with each glyph blended
    // over it: no column needs a look of its own. Its columns are laid out
    // anew when a text that needs them follows.
    bool blends = greyColumns_ == GreyColumns::Blended;
    // Only the columns of glyphs that came, went or moved since the last
    // layout can show other glyphs now; the rest keep what they were laid out
    // with. (And only the rows those glyphs ink, where glyphs are blended.)
    bool allDirty = !complete_ || color != color_;
    // A text that only takes another colour changes where its glyphs ink,
    // where they are blended: each glyph placed is added below.
    const bool recolouredOnly = complete_ && color != color_;
    complete_ = false;
    InkBounds dirty = InkBounds::None(rect);
    if (!PlaceGlyphs(frame, box, text, glyphs, pen, mayRender, dirty, blends)) return false;
    // The glyphs past the end of a shorter text are gone.
    for (std::size_t i = text.size(); i < count_; ++i) dirty.Add(placed_[i], rect);
    count_ = text.size();
    ink_ = QRect();
    spills_ = false;
    KeepInkOf(0, count_);
    MarkDirtyAfterPlacing(dirty, allDirty, blends, recolouredOnly);
    if (blends) {
        usesColumns_ = false;
    } else if (!LayOutColumns(frame, box, pen.scale, color, dirty, mayRender)) {
        return false;
    }
    Keep(color, text, alignRight);
    return true;
}

KALUPA_HOT TextLayout::PartialLayout TextLayout::LayOutChangedPositions(const FramePixels& frame, const QRect& box,
                                                                        bool alignRight, std::string_view text,
                                                                        QRgb color, bool mayRender) {
    // Where the last layout blended its glyphs, in this colour, box and
    // scale, a text as long whose changed characters advance as far as the
    // ones they replace puts every other glyph where it was: only the
    // changed positions are laid out again (most often the last digit or two).
    if (!complete_ || usesColumns_ || color != color_ || text.size() != count_ || alignRight != alignRight_ ||
        !glyphs_.RendersFor(frame.ratio, box))
        return PartialLayout::Whole;
    std::array<std::uint8_t, kLongestGlyphText> changed;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == text_[i]) continue;
        const Glyph* glyph = glyphs_.GlyphFor(text[i], mayRender);
        if (!glyph || glyph->advance != glyphs_.KnownGlyph(text_[i]).advance) return PartialLayout::Whole;
        changed[count++] = static_cast<std::uint8_t>(i);
    }
    complete_ = false;
    const QRect rect = background_.Rect();
    InkBounds dirty = InkBounds::None(rect);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = changed[k];
        const auto& [index, penX, scale] = placed_[i].key;
        const PlacedGlyph* now =
            PlaceAt(i, text[i], {glyphs_.KnownGlyph(text[i]).index, penX, scale}, frame, box, mayRender);
        if (!now) return PartialLayout::Failed;
        dirty.Add(placed_[i], rect);
        placed_[i] = *now;
        dirty.Add(placed_[i], rect);
        // A glyph that does not blend needs every column laid out.
        if (!now->gray) return PartialLayout::Whole;
    }
    MarkDirty(dirty);
    // Glyphs that take another's place ink much where it did: the layout's
    // ink grows by theirs (and may stay a little larger than it is until the
    // next whole layout).
    for (std::size_t k = 0; k < count; ++k) KeepInkOf(changed[k], changed[k] + 1U);
    Keep(color, text, alignRight);
    return PartialLayout::Done;
}

KALUPA_HOT const PlacedGlyph* TextLayout::PlaceAt(std::size_t position, char character, const RenderedGlyphKey& key,
                                                  const FramePixels& frame, const QRect& box, bool mayRender) {
    // A digit that changes finds its rendering where that digit was last at
    // this position, most often at the same pen position.
    PlacedGlyph& last = placedByCharacter_[position][ValueCharacterIndex(character)];
    if (!last.glyph || last.key != key) {
        const RenderedGlyph* glyph = glyphs_.RenderedGlyphFor(frame, box, background_.Rect(), key, mayRender);
        if (!glyph) return nullptr;
        last = {key, glyph, glyph->first, glyph->last, glyph->rect.top(), glyph->rect.bottom(), glyph->gray,
                glyph->spills};
    }
    return &last;
}

KALUPA_HOT void TextLayout::MarkDirty(const InkBounds& inked) {
    // Only these columns can show other glyphs than when last drawn.
    const int left = background_.Rect().left();
    dirtyFirst_ = std::min(dirtyFirst_, inked.first - left);
    dirtyLast_ = std::max(dirtyLast_, inked.last - left);
    dirtyTop_ = std::min(dirtyTop_, inked.top);
    dirtyBottom_ = std::max(dirtyBottom_, inked.bottom);
}

KALUPA_HOT void TextLayout::Keep(QRgb color, std::string_view text, bool alignRight) {
    complete_ = true;
    color_ = color;
    std::copy(text.begin(), text.end(), text_.begin());
    alignRight_ = alignRight;
    valid_ = true;
}

KALUPA_HOT void TextLayout::KeepInkOf(std::size_t first, std::size_t end) {
    const QRect rect = background_.Rect();
    InkBounds inked = InkBounds::None(rect);
    for (std::size_t i = first; i < end; ++i) {
        inked.Add(placed_[i], rect);
        spills_ = spills_ || placed_[i].spills;
    }
    if (inked.first > inked.last || inked.top > inked.bottom) return;
    const QRect ink(QPoint(inked.first, inked.top), QPoint(inked.last, inked.bottom));
    if (ink_.isEmpty()) {
        ink_ = ink;
        return;
    }
    ink_ = QRect(QPoint(std::min(ink_.left(), ink.left()), std::min(ink_.top(), ink.top())),
                 QPoint(std::max(ink_.right(), ink.right()), std::max(ink_.bottom(), ink.bottom())));
}

void TextLayout::DrawMissingColumns(const FramePixels& frame, const QRect& box, qreal scale, QRgb color) {
    const auto height = static_cast<std::size_t>(background_.Rect().height());
    if (!columns_.HasRoomFor(columnSources_.size() * height)) {
        // Drawn anew from here: every column of this text is to be drawn.
        const std::vector<ColumnKey> keys = columnGlyphs_;
        ForgetColumns();
        columnGlyphs_ = keys;
        for (std::uint32_t& source : columnSources_)
            if (source != column_source::kBackground) source = column_source::kMissing;
    }
    QList<quint32> indexes;
    QList<QPointF> positions;
    for (std::size_t i = 0; i < count_; ++i) {
        indexes.append(std::get<0>(placed_[i].key));
        positions.append(QPointF(std::get<1>(placed_[i].key), 0));
    }
    columns_.DrawByQt(frame, box, scale, color, glyphs_.RawFont(), indexes, positions, background_, columnGlyphs_,
                      columnSources_);
}

KALUPA_HOT QRect TextLayout::Changed() const {
    if (!valid_) return {};
    const QRect rect = background_.Rect();
    if (!drawnValid_) return rect;
    if (!usesColumns_) {
        // Blended glyphs: the rows of every column laid out anew that the
        // glyphs which came or went ink are drawn again; the rest shows as before.
        if (dirtyFirst_ > dirtyLast_ || dirtyTop_ > dirtyBottom_) return {};
        return QRect(QPoint(rect.left() + dirtyFirst_, dirtyTop_), QPoint(rect.left() + dirtyLast_, dirtyBottom_));
    }
    // A column that shows the same glyphs in the same colour as before is
    // left alone: only the others, where old and new glyphs differ, are
    // drawn again.
    int first = -1;
    int last = -1;
    for (int x = std::max(dirtyFirst_, 0); x <= dirtyLast_; ++x) {
        if (columnGlyphs_[static_cast<std::size_t>(x)] == drawnColumnGlyphs_[static_cast<std::size_t>(x)]) continue;
        if (first < 0) first = x;
        last = x;
    }
    if (first < 0) return {};
    return QRect(rect.left() + first, rect.top(), last - first + 1, rect.height());
}

KALUPA_HOT void TextLayout::MarkDrawn() {
    // Columns outside the ones laid out anew show what they showed.
    const int first = std::max(dirtyFirst_, 0);
    if (usesColumns_ && first <= dirtyLast_)
        std::copy(columnGlyphs_.begin() + first, columnGlyphs_.begin() + dirtyLast_ + 1,
                  drawnColumnGlyphs_.begin() + first);
    drawnValid_ = true;
    drawnInk_ = ink_;
    dirtyFirst_ = static_cast<int>(columnGlyphs_.size());
    dirtyLast_ = -1;
    dirtyTop_ = background_.Rect().bottom() + 1;
    dirtyBottom_ = background_.Rect().top() - 1;
}

}  // namespace kalupa
