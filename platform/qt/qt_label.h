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

class QtWindow;

// Labels and bars are not widgets of their own: the window's frame paints
// them, so a tick that changes one text draws only that text's box again.
class QtLabel final : public Label {
public:
    QtLabel(QtWindow& window, int index, const LabelStyle& style);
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
    // What lies under the text has changed.
    void ForgetPlate() {
        plateValid_ = false;
        quickShown_ = false;
    }
    // Whether the first quick drawing has been held against the painter's.
    bool QuickChecked() const { return quickChecked_; }
    // The outcome: where the two differ, the painter draws the text from then on.
    void QuickChecked(bool matched) {
        quickChecked_ = true;
        quick_ = matched;
    }
    // Whether the text is drawn from its glyphs, found to match the painter.
    bool DrawsQuickly() const { return quick_ && quickChecked_; }

private:
    QtWindow& window_;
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
    mutable bool quickShown_ = false;
    bool quick_ = true;
    bool quickChecked_ = false;
};

}  // namespace kalupa
