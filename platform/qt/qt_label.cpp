#include "platform/qt/qt_label.h"

#include <QPainter>

#include "platform/hot.h"
#include "platform/qt/box_math.h"
#include "platform/qt/frame_presenter.h"
#include "platform/qt/qt_controls.h"

namespace kalupa {

QtLabel::QtLabel(FramePresenter& presenter, int index, const LabelStyle& style)
    : presenter_(presenter),
      index_(index),
      style_(style),
      caption_(style.caption),
      foreColor_(style.foreColor),
      font_(ToQFont(style.font)) {}

KALUPA_HOT void QtLabel::SetCaption(std::string_view caption) {
    // (Compared here: a tick compares four short texts, the library's
    // comparison is a call each.)
    bool same = caption.size() == caption_.size();
    for (std::size_t i = 0; same && i < caption.size(); ++i) same = caption[i] == caption_[i];
    if (same) return;
    caption_.assign(caption);
    presenter_.InvalidateText(*this);
}

KALUPA_HOT void QtLabel::SetForeColor(Color color) {
    if (color == foreColor_) return;
    foreColor_ = color;
    presenter_.InvalidateText(*this);
}

KALUPA_HOT bool QtLabel::DrawQuickly(const FramePixels& frame, bool mayPaint, QRect* drawn) {
    if (!Prepare(frame, mayPaint)) return false;
    const QRect changed = DrawPrepared(frame);
    if (drawn) *drawn = changed;
    return true;
}

KALUPA_HOT bool QtLabel::Prepare(const FramePixels& frame, bool mayPaint) {
    if (!quick_ || !style_.transparent) return false;
    if (!glyphText_) {
        // Made the first time the text is drawn after a change (a caption's
        // only when a colour scheme recolours it), on the user-interface
        // thread, which alone uses Qt's fonts.
        if (!mayPaint) return false;
        glyphText_ = std::make_unique<GlyphText>(font_);
    }
    const QRect box = ToQRect(style_.box);
    const QRect& device = glyphText_->DeviceBoxIn(box, frame);
    if (device.isEmpty()) return false;
    if (!plateValid_ || glyphText_->BackgroundRect() != device) {
        if (!mayPaint) return false;
        QImage picture;
        presenter_.PaintWithout(*this, picture);
        glyphText_->SetBackground(picture.copy(device), device);
        plateValid_ = true;
        quickShown_ = false;
    }
    return glyphText_->LayOut(frame, box, style_.alignment == Alignment::Right, caption_, ToQRgb(foreColor_),
                           mayPaint) &&
           !glyphText_->LayoutSpills();
}

KALUPA_HOT QRect QtLabel::DrawPrepared(const FramePixels& frame) {
    // Where the box still shows the last quick drawing, only the columns
    // that changed are drawn again.
    const QRect changed = quickShown_ ? glyphText_->Changed() : glyphText_->BackgroundRect();
    glyphText_->DrawLayout(frame, changed);
    quickShown_ = true;
    return changed;
}

QRect QtLabel::DeviceBox(const FramePixels& frame) const {
    return Common(GlyphText::DeviceBox(ToQRect(style_.box), frame.ratio), frame.rect);
}

void QtLabel::TakePlate(const FramePixels& frame, const QRect& part) {
    if (!HasPlate()) return;
    glyphText_->UpdateBackground(frame, part);
    // Columns Qt drew over the old pixels are gone with them.
    if (!glyphText_->CanDrawAgain()) quickShown_ = false;
}

void QtLabel::DrawAgainOver(const FramePixels& frame, const QRect& part) {
    glyphText_->UpdateBackground(frame, part);
    glyphText_->DrawAgain(frame, part);
}

void QtLabel::Paint(QPainter& painter, const QColor& background) const {
    QRect box = ToQRect(style_.box);
    if (!style_.transparent) painter.fillRect(box, background);
    if (caption_.empty()) return;
    const QString text = QString::fromStdString(caption_);
    painter.setFont(font_);
    painter.setPen(ToQColor(foreColor_));
    int flags = Qt::AlignTop | Qt::TextSingleLine |
                (style_.alignment == Alignment::Right ? Qt::AlignRight : Qt::AlignLeft);
    int textWidth = painter.fontMetrics().horizontalAdvance(text);
    if (textWidth <= box.width()) {
        painter.drawText(box, flags, text);
        return;
    }
    // A text wider than its box is drawn condensed to fit, so that it stays
    // whole and never runs into the caption beside it.
    painter.save();
    painter.translate(box.left(), box.top());
    painter.scale(static_cast<double>(box.width()) / textWidth, 1.0);
    painter.drawText(QRect(0, 0, textWidth, box.height()), flags, text);
    painter.restore();
}

}  // namespace kalupa
