/*
 * Keeps a window's picture at its size in device pixels and repaints only the region marked
 * invalid. Prepare has to succeed once before RenderChanges can draw.
 */
#include "platform/qt/window_frame.h"

#include <QPainter>
#include <cmath>

namespace kalupa {

bool WindowFrame::Prepare(QSize logicalSize, qreal ratio) {
    // Rounded up so that a partly covered edge pixel exists: 101 wide at ratio 1.5 gives 152.
    QSize device(static_cast<int>(std::ceil(logicalSize.width() * ratio)),
                 static_cast<int>(std::ceil(logicalSize.height() * ratio)));
    if (device.isEmpty()) return false;
    if (image_.size() != device || image_.devicePixelRatio() != ratio) {
        // The X server takes 32-bit pixels of this layout as they are.
        image_ = QImage(device, QImage::Format_RGB32);
        image_.setDevicePixelRatio(ratio);
        InvalidateAll();
        return true;
    }
    return false;
}

QRegion WindowFrame::RenderChanges() {
    if (image_.isNull()) return {};
    if (invalid_.isEmpty()) {
        anyInvalid_ = false;
        return {};
    }
    const QRegion drawn = invalid_ & QRect(QPoint(0, 0), image_.deviceIndependentSize().toSize());
    // Cleared before painting, so a box invalidated while paint_ runs stays for the next call.
    invalid_ = QRegion();
    anyInvalid_ = false;
    if (drawn.isEmpty()) return {};
    QPainter painter(&image_);
    painter.setClipRegion(drawn);
    paint_(painter, drawn);
    return drawn;
}

}  // namespace kalupa
