#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/hot.h"
#include "platform/qt/bar_looks.h"
#include "platform/qt/qt_label.h"
#include "platform/qt/qt_shape.h"
#include "platform/qt/window_frame.h"
#include "platform/window_toolkit.h"
#include "platform/x11/x_image_writer.h"

namespace kalupa {

class HandlerLock;

// Keeps a window's frame up to date and puts it on the screen: it draws the
// background colour, the picture, the bars and the texts into the frame, and
// is the one writer of the window's pixels where the X server is there (else
// Qt paints the widget from the frame). The shapes and labels are the
// window's.
//
// A tick on the clock thread changes texts and bars without Qt's painter: a
// changed text is drawn from its plate (what lies under it) and its glyphs, a
// changed bar's columns are copied from its looks (BarLooks), and the texts
// drawn from glyphs over those columns are drawn again over them. Whatever the
// painter must draw (a text of other characters, a glyph not seen before) is
// drawn on the user-interface thread in a step of its own, which writes what
// it drew to the window, as a paint would, without a paint event.
class FramePresenter {
public:
    // The connections are the toolkit's and the one the pixels are written
    // on (the toolkit's or the program's own), both null without X.
    FramePresenter(HandlerLock& lock, xcb_connection_t* toolkitConnection, xcb_connection_t* frameConnection,
                   QWidget& widget, Color backColor,
                   const std::vector<std::unique_ptr<QtShape>>& shapes,
                   const std::vector<std::unique_ptr<QtLabel>>& labels);

    // A box of the window, in logical pixels, whose contents changed.
    void Invalidate(const QRect& box);
    // The whole window has to be drawn again.
    void InvalidateAll();
    // A label's text or colour changed.
    void InvalidateText(QtLabel& label);
    // A bar's width changed; it was oldWidth.
    void InvalidateShape(QtShape& shape, int oldWidth);
    // Draws the window without one label into a picture the frame's size.
    void PaintWithout(const QtLabel& label, QImage& picture);
    // The picture drawn at the window's top-left, under the bars and texts.
    void SetPicture(QImage picture);

    // The widget has a native window now, or another one, or another size.
    void FollowNativeWindow();
    // The widget got a child widget (a button), which Qt paints.
    void AddChildWidget();
    // Whether the window's pixels are written from its frame by the program
    // (on the frame connection, the one connection that draws the window)
    // rather than painted by Qt.
    bool PaintsDirectly() const;

    // Brings the frame up to date at the widget's size and scale, without
    // showing it: also before the window is first mapped (QtWindow::Show).
    void PrepareFrame();
    // The widget's paint event: brings the frame up to date and shows region of it.
    void Paint(const QRegion& region);
    // After a tick on the clock thread: the texts and bars it changed are
    // drawn without the painter where they can be, and written to the
    // window; the rest is left to the user-interface thread.
    void PresentTick(bool visible);

private:
    struct ShapeChange {
        QtShape* shape;
        int oldWidth;
    };

    // What PaintContents draws: the frame as it is, or the frame with every
    // bar in one look and without the texts drawn from glyphs (BarLooks).
    void PaintContents(QPainter& painter, const QRegion& clip, const QtLabel* without = nullptr,
                       std::optional<QtShape::Look> barLook = std::nullopt);
    // On the user-interface thread: brings the frame up to date; gives the
    // region the painter drew, in logical pixels, and adds the device boxes
    // drawn from glyphs to quick.
    QRegion RenderFrame(std::vector<QRect>& quick);
    // RenderFrame, with the frame made anew first where the widget's size or scale changed.
    QRegion RenderAtWidgetSize(std::vector<QRect>& quick);
    // The painter draws what is invalid; the plates under it follow.
    QRegion RenderByPainter();
    void PainterDrew(const QRegion& region);
    // A text the painter drew is drawn from glyphs now: the painter draws around its box again.
    void DrawAroundAgain(QtLabel& label);
    // After the user-interface thread drew: the bars' looks are drawn, where missing.
    KALUPA_COLD void FinishDrawing();
    // On the user-interface thread, posted by a tick: draws what the tick
    // left and writes it to the window.
    void PresentLeftOver();
    // Asks for PresentLeftOver (or, where Qt paints the window, a paint).
    void PresentLater();

    // A tick's bar change drawn from the bar's looks; false where it cannot be.
    bool DrawShapeChange(const ShapeChange& change);
    // A bar change the painter draws.
    void PaintShapeChange(const ShapeChange& change);
    // The texts changed at a tick that can be drawn from their glyphs.
    void DrawChangedTexts(const FramePixels& pixels, bool mayPaint, std::vector<QRect>* drawn);
    // Whether a label drawn after this one inks where its laid text does.
    bool InkMeetsLater(const QtLabel& label, const FramePixels& pixels) const;
    // What the frame shows in part changed, and no label's text but
    // except's: the plates of the others that lie there follow.
    void CarryToPlates(const FramePixels& pixels, const QRect& part, const QtLabel* except);
    // A changed text was drawn; the changed texts are drawn or left to the painter.
    void Drawn(QtLabel& label);
    void ForgetChangedTexts();

    // Tells Qt whether it paints the widget (see PaintsDirectly).
    void ChoosePainting();
    // Queues a box of the frame, in logical or device pixels, to be written to the window.
    void WriteBox(const QRect& box);
    void WriteDevice(const QRect& box);

    HandlerLock& lock_;
    QWidget& widget_;
    Color backColor_;
    const std::vector<std::unique_ptr<QtShape>>& shapes_;
    const std::vector<std::unique_ptr<QtLabel>>& labels_;
    bool childWidgets_ = false;
    // The frame's pixels as the window was last painted from them; none
    // while the window has not been painted since it changed. The clock
    // thread draws into them and writes from them.
    FramePixels shownPixels_;
    WindowFrame frame_;
    // Labels whose text or colour changed since the frame was last drawn,
    // and bars whose width did at a tick.
    std::vector<QtLabel*> changedTexts_;
    std::vector<ShapeChange> changedShapes_;
    // The changed texts DrawChangedTexts laid.
    std::vector<QtLabel*> laidTexts_;
    BarLooks barLooks_;
    // Whether a PresentLeftOver is on its way.
    bool presentPosted_ = false;
    // The display's frame interval, and when the ticks may draw the next
    // frame, in nanoseconds of the monotonic clock.
    std::int64_t frameInterval_ = static_cast<std::int64_t>(1e9 / 60);
    std::int64_t nextFrame_ = 0;
    // Where the X server is there: the ticks' boxes go straight to the window.
    std::unique_ptr<XImageWriter> writer_;
    QImage picture_;
};

}  // namespace kalupa
