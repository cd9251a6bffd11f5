#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <cstddef>
#include <string_view>

#include "platform/hot.h"
#include "platform/qt/box_math.h"
#include "platform/qt/column_cache.h"
#include "platform/qt/frame_pixels.h"
#include "platform/qt/glyph_cache.h"
#include "platform/qt/glyph_drawing.h"
#include "platform/qt/text_background.h"
#include "platform/qt/text_layout.h"

namespace kalupa {

// Draws a label's one-line text into a frame from glyphs that Qt rendered
// once, each at its place, as Qt's painter draws it, at any scale. Each device
// column of the text's box shows what lies under the text (its background)
// and the glyphs that reach into that column, and nothing else (see
// TextLayout). A tick that changes a value text so costs a few hundred pixel
// copies or blends instead of a text layout by Qt and a trip through the
// painter. Only the characters of the gauge's value texts are drawn this way,
// where their advances add up to the text's width; LayOut says when a text has
// to go through the painter.
//
// The work is split four ways: the glyphs and their renderings (GlyphCache),
// the columns Qt drew for glyphs that are not grey (ColumnCache), where each
// glyph goes and which columns changed (TextLayout), and the drawing of the
// layout's pixels (DrawTextLayout, over the TextBackground).
class GlyphText {
public:
    using GreyColumns = kalupa::GreyColumns;
    explicit GlyphText(const QFont& font, GreyColumns greyColumns = GreyColumns::Blended);
    GlyphText(const GlyphText&) = delete;
    GlyphText& operator=(const GlyphText&) = delete;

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
    // without it. Every column drawn over another background is forgotten.
    void SetBackground(QImage background, const QRect& rect);
    const QRect& BackgroundRect() const { return background_.Rect(); }
    // Part of what lies under the text changed (a bar under it): the
    // background takes the pixels of a picture of the frame's layout there
    // (the frame itself, or a picture of the same device pixels). What was
    // drawn over the old pixels is forgotten; columns Qt drew are drawn anew
    // by Qt.
    void UpdateBackground(const FramePixels& from, const QRect& part);
    // Draws the text last drawn again within part of its box, over its
    // background as it is now, where CanDrawAgain; false, with nothing drawn,
    // elsewhere.
    bool DrawAgain(const FramePixels& frame, const QRect& part);
    // Whether the text shown is the one laid out last, of glyphs blended over
    // the background (no column of Qt's, which was drawn over the old one).
    bool CanDrawAgain() const { return layout_.CanDrawAgain(); }

    // Lays text out as QPainter::drawText draws it at the top of box (logical
    // pixels), right- or left-aligned, and condensed to the box's width when
    // it is wider (see QtLabel::Paint), over the background, in a frame of
    // this size and ratio (Format_RGB32), cut at the box. False, with nothing
    // laid out, where it cannot be drawn this way, or, unless mayRender, where
    // Qt would first have to draw a glyph or a column (only the
    // user-interface thread uses Qt's painter and fonts). The text is UTF-8;
    // anything but the value texts' characters is left to the painter.
    bool LayOut(const FramePixels& frame, const QRect& box, bool alignRight, std::string_view text, QRgb color,
                bool mayRender) {
        layout_.Invalidate();
        if (!frame.rgb32 || text.size() > kLongest || !glyphs_.ValidFont() || !background_.IsSet() ||
            DeviceBoxIn(box, frame) != background_.Rect())
            return false;
        return layout_.LayOut(frame, box, alignRight, text, color, mayRender);
    }
    // The device pixels where the layout differs from the one last drawn
    // with DrawLayout; the whole background when nothing was drawn since it
    // was set. The caller knows whether the box still shows that last drawing.
    QRect Changed() const { return layout_.Changed(); }
    // Draws the layout's columns into the frame, within a clip.
    void DrawLayout(const FramePixels& frame, const QRect& clip) {
        if (!layout_.Valid()) return;
        const QRect part = Common(Common(clip, background_.Rect()), frame.rect);
        if (!part.isEmpty()) DrawTextLayout(frame, part, layout_, background_, columns_);
        layout_.MarkDrawn();
    }
    // The device pixels the glyphs of the text laid out last ink, and of the
    // one drawn last, cut at the background; empty for no glyph.
    const QRect& LayoutInk() const { return layout_.Ink(); }
    const QRect& DrawnInk() const { return layout_.DrawnInk(); }
    // Whether a glyph of the text laid out last inks outside the background
    // too, as the painter draws it unclipped: at some scales an antialiased
    // edge of a glyph at the box's edge falls a device pixel outside it,
    // where the text is drawn by the painter alone.
    bool LayoutSpills() const { return layout_.Spills(); }

    // The longest text drawn this way.
    static constexpr std::size_t kLongest = kLongestGlyphText;
    // How many characters are drawn this way.
    static constexpr std::size_t kValueCharacterCount = kalupa::kValueCharacterCount;

private:
    // What a tick reads comes first, together, so that it lies in a page or
    // two; the renderings and columns it finds through them, and what only
    // learning or Qt's drawing uses, follow.
    TextBackground background_;
    // DeviceBoxIn's last answer and what it was asked.
    bool deviceKnown_ = false;
    QRect deviceOf_;
    qreal deviceRatio_ = 0;
    QRect deviceFrame_;
    QRect device_;
    GlyphCache glyphs_;
    ColumnCache columns_;
    TextLayout layout_;
};

}  // namespace kalupa
