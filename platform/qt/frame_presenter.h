#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/hot.h"
#include "platform/qt/qt_label.h"
#include "platform/qt/qt_shape.h"
#include "platform/qt/window_frame.h"
#include "platform/window_toolkit.h"
#include "platform/x11/x_image_writer.h"

namespace kalupa {

class QtToolkit;

// Keeps a window's frame up to date and puts it on the screen: it draws the
// background colour, the picture, the bars and the texts into the frame,
// changed texts from their plates and glyphs where it can, and is the one
// writer of the window's pixels where the X server is there (else Qt paints
// the widget from the frame). The shapes and labels are the window's.
class FramePresenter {
public:
    FramePresenter(QtToolkit& toolkit, QWidget& widget, Color backColor,
                   const std::vector<std::unique_ptr<QtShape>>& shapes,
                   const std::vector<std::unique_ptr<QtLabel>>& labels);

    // A box of the window, in logical pixels, whose contents changed.
    void Invalidate(const QRect& box);
    // The whole window has to be drawn again.
    void InvalidateAll();
    // A label's text or colour changed.
    void InvalidateText(QtLabel& label);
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
    // After a tick on the clock thread: the texts it changed that can be drawn
    // without the painter are drawn and written to the window; the rest is
    // left to the user-interface thread's paint.
    void PresentTick(bool visible);

private:
    void PaintContents(QPainter& painter, const QRegion& clip, const QtLabel* without = nullptr);
    // On the user-interface thread: brings the frame up to date.
    void RenderFrame();
    // The labels whose boxes this label's ink may reach into, and whether
    // none drawn after it comes near it. The boxes never move, so this is
    // worked out once for the labels there are, not at every tick.
    struct Neighbourhood {
        std::vector<QtLabel*> near;
        bool onTop = true;
    };
    const Neighbourhood& NeighbourhoodOf(const QtLabel& label);
    KALUPA_COLD void FindNeighbourhoods();
    bool OnTop(const QtLabel& label) { return NeighbourhoodOf(label).onTop; }
    // Tells Qt whether it paints the widget (see PaintsDirectly).
    void ChoosePainting();
    // Queues a box of the frame, in logical or device pixels, to be written to the window.
    void WriteBox(const QRect& box);
    void WriteDevice(const QRect& box);

    QtToolkit& toolkit_;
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
    // Labels whose text or colour changed since the frame was last drawn.
    std::vector<QtLabel*> changedTexts_;
    // By the labels' order; made again when labels come or go.
    std::vector<Neighbourhood> neighbourhoods_;
    // Where the X server is there: the ticks' boxes go straight to the window.
    std::unique_ptr<XImageWriter> writer_;
    QImage picture_;
};

}  // namespace kalupa
