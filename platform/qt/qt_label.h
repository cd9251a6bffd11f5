#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <memory>
#include <string>
#include <string_view>

#include "platform/qt/glyph_text.h"
#include "platform/window_toolkit.h"

class QPainter;

namespace kalupa {

class FramePresenter;

// Labels and bars are not widgets of their own: the window's frame paints
// them, so a tick that changes one text draws only that text's box again.
class QtLabel final : public Label {
public:
    // The presenter draws the window the label is on.
    QtLabel(FramePresenter& presenter, int index, const LabelStyle& style);
    void SetCaption(std::string_view caption) override;
    void SetForeColor(Color color) override;

    // background fills the box of a label that is not transparent.
    void Paint(QPainter& painter, const QColor& background) const;
    const PixelRect& Box() const { return style_.box; }
    int Index() const { return index_; }

    // Draws the box again from what lies under the text and the text's
    // glyphs, past the painter (see GlyphText); false where it cannot, or,
    // unless mayPaint, where the painter would be needed first. drawn, where
    // given, is set to the device pixels of the frame that were drawn.
    bool DrawQuickly(const FramePixels& frame, bool mayPaint, QRect* drawn = nullptr);
    // The two halves of DrawQuickly: lays the text (its plate made first,
    // where mayPaint), then draws it and gives the device pixels drawn.
    bool Prepare(const FramePixels& frame, bool mayPaint);
    QRect DrawPrepared(const FramePixels& frame);

    // What lies under the text has changed.
    void ForgetPlate() {
        plateValid_ = false;
        quickShown_ = false;
    }
    // Whether a plate stands, and where it lies in the frame's device pixels.
    bool HasPlate() const { return glyphText_ && plateValid_; }
    const QRect& PlateRect() const { return glyphText_->BackgroundRect(); }
    // Part of what lies under the text is now as the frame shows it there
    // (the text inks none of it); the text is not drawn again.
    void TakePlate(const FramePixels& frame, const QRect& part);
    // Part of what lies under the text changed to what the frame shows there
    // (a bar under it): the plate takes those pixels and the text is drawn
    // over them again. Only where CanDrawAgain.
    bool CanDrawAgain() const { return ShownQuickly() && glyphText_->CanDrawAgain(); }
    void DrawAgainOver(const FramePixels& frame, const QRect& part);
    // The painter drew the text in the box. Its drawing may ink outside the
    // plate (see GlyphText::LayoutSpills), which a quick drawing does not put
    // right: the presenter has the painter draw around the box again when it
    // draws the text quickly next.
    void ShownByPainter() {
        quickShown_ = false;
        paintedOutside_ = true;
    }
    bool PaintedOutside() const { return paintedOutside_; }
    void OutsideDrawnAgain() { paintedOutside_ = false; }

    // Whether the box shows the text as last drawn from its glyphs, over a
    // plate that still stands.
    bool ShownQuickly() const { return plateValid_ && quickShown_ && DrawsQuickly(); }
    // The box in the frame's device pixels.
    QRect DeviceBox(const FramePixels& frame) const;
    // The device pixels the text shown inks: where it is shown quickly, its
    // glyphs'; else, as far as is known, the whole box.
    QRect ShownInk(const FramePixels& frame) const {
        return ShownQuickly() ? glyphText_->DrawnInk() : DeviceBox(frame);
    }
    // Where the text Prepare laid inks.
    const QRect& LaidInk() const { return glyphText_->LayoutInk(); }

    // Whether the first quick drawing has been held against the painter's.
    bool QuickChecked() const { return quickChecked_; }
    // The outcome: where the two differ, the painter draws the text from then on.
    void QuickChecked(bool matched) {
        quickChecked_ = true;
        quick_ = matched;
    }
    // Whether the text is drawn from its glyphs, found to match the painter.
    bool DrawsQuickly() const { return quick_ && quickChecked_; }
    // Whether the presenter's bar looks (BarLooks) hold this text as the
    // painter drew it; the presenter sets it as it draws them.
    bool InBarLooks() const { return inBarLooks_; }
    void InBarLooks(bool held) { inBarLooks_ = held; }
    // The presenter's marks: the text or its colour changed since it was
    // drawn, and it was laid for the drawing to come.
    bool TextChanged() const { return textChanged_; }
    void TextChanged(bool changed) { textChanged_ = changed; }
    bool LaidToDraw() const { return laidToDraw_; }
    void LaidToDraw(bool laid) { laidToDraw_ = laid; }

private:
    FramePresenter& presenter_;
    int index_;
    LabelStyle style_;
    std::string caption_;
    Color foreColor_;
    QFont font_;
    // Holds the box as drawn without this text, in device pixels, when
    // plateValid_. Kept apart: the tick reads every label's caption, and the
    // labels stay small enough to lie together.
    std::unique_ptr<GlyphText> glyphText_;
    bool plateValid_ = false;
    // Whether the box shows what DrawQuickly last drew.
    bool quickShown_ = false;
    bool quick_ = true;
    bool quickChecked_ = false;
    bool inBarLooks_ = false;
    bool textChanged_ = false;
    bool laidToDraw_ = false;
    // The first drawing, of the design text, is the painter's.
    bool paintedOutside_ = true;
};

}  // namespace kalupa
