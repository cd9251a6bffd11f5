#include "platform/qt/glyph_text.h"

#include <QtMath>
#include <utility>


namespace kalupa {

GlyphText::GlyphText(const QFont& font, GreyColumns greyColumns)
    : glyphs_(font), layout_(glyphs_, columns_, background_, greyColumns) {}

KALUPA_HOT QRect GlyphText::DeviceBox(const QRect& box, qreal ratio) {
    // Each edge goes to the nearest device pixel edge, as Qt maps a clip
    // region: the box's far edges, not its size, are scaled.
    return QRect(QPoint(qRound(box.left() * ratio), qRound(box.top() * ratio)),
                 QPoint(qRound((box.right() + 1) * ratio) - 1, qRound((box.bottom() + 1) * ratio) - 1));
}

void GlyphText::SetBackground(QImage background, const QRect& rect) {
    // The renderings are cut at the background's edges.
    if (rect != background_.Rect()) {
        layout_.ForgetRenderedGlyphs();
        glyphs_.ForgetScale();
    }
    background_.Set(std::move(background), rect);
    layout_.StartOnNewBackground();
}

void GlyphText::UpdateBackground(const FramePixels& from, const QRect& part) {
    // Every glyph's drawing over the background alone is for the old pixels
    // (the background's number tells). The columns Qt drew were drawn over
    // the old pixels too; all are drawn anew (a bar under a text of such
    // columns moves seldom).
    if (background_.Update(from, part) && layout_.UsesColumns()) layout_.ForgetColumns();
}

bool GlyphText::DrawAgain(const FramePixels& frame, const QRect& part) {
    // Blended glyphs need nothing but the background and their coverage.
    if (!CanDrawAgain()) return false;
    DrawLayout(frame, part);
    return true;
}

}  // namespace kalupa
