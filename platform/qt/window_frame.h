#pragma once

#include <QImage>
#include <QRegion>
#include <functional>

class QPainter;

namespace kalupa {

// A window's contents as a picture in memory, the one place they are drawn:
// the window's paint shows it, and a tick that changed a few boxes sends just
// those boxes of it to the screen. Drawing is done by the window's own paint
// function, clipped to the boxes that changed, so what a box shows is what a
// full repaint would show there.
class WindowFrame {
public:
    // paint draws the window in its logical pixels; it may skip what lies
    // wholly outside the clip it is given.
    using Paint = std::function<void(QPainter& painter, const QRegion& clip)>;
    explicit WindowFrame(Paint paint) : paint_(std::move(paint)) {}

    // A box, in logical pixels, that has to be drawn again.
    void Invalidate(const QRect& box) {
        invalid_ += box;
        anyInvalid_ = true;
    }
    void InvalidateAll() {
        invalid_ = QRegion(QRect(0, 0, 1 << 15, 1 << 15));
        anyInvalid_ = true;
    }
    // Nothing is to be drawn, and there is no picture: the window is painted
    // another way.
    void Drop() {
        image_ = QImage();
        invalid_ = QRegion();
        anyInvalid_ = false;
    }

    // Makes the picture logicalSize × ratio device pixels, anew (and all to
    // be drawn) if it was another size; says whether it did.
    bool Prepare(QSize logicalSize, qreal ratio);
    // Draws what has changed at the picture's present size; gives the
    // region drawn, in logical pixels, or an empty one while there is no
    // picture yet.
    QRegion RenderChanges();

    // What is still to be drawn, in logical pixels.
    const QRegion& Invalid() const { return invalid_; }
    // Whether anything is (the tick asks without a call into Qt when nothing changed).
    bool AnyInvalid() const { return anyInvalid_; }
    const QImage& Image() const { return image_; }
    QImage& Image() { return image_; }

private:
    QImage image_;
    Paint paint_;
    QRegion invalid_;
    bool anyInvalid_ = false;
};

}  // namespace kalupa
