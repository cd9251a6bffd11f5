#pragma once

#include <QImage>
#include <QRect>

namespace kalupa {

// A frame's pixels as a text is drawn into them: where they are and their
// measures, taken from the picture once (the picture's own accessors are
// calls into Qt, which a tick makes dozens of otherwise).
struct FramePixels {
    uchar* bits = nullptr;
    qsizetype stride = 0;
    QRect rect;
    qreal ratio = 1;
    bool rgb32 = false;
    // Empty for a null picture; valid while the picture keeps its pixels
    // (while it is neither made anew nor shared and then written to).
    static FramePixels Of(QImage& image) {
        if (image.isNull()) return {};
        return {image.bits(), image.bytesPerLine(), image.rect(), image.devicePixelRatio(),
                image.format() == QImage::Format_RGB32};
    }
};

}  // namespace kalupa
