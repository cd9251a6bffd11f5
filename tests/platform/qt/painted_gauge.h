#pragma once

#include <QImage>
#include <QPainter>
#include <QtMath>
#include <array>

#include "platform/qt/qt_controls.h"
#include "platform/window_toolkit.h"

namespace kalupa::testing {

// The gauge's rows as the layout gives them, in pixels: captions, value
// texts and bars.
struct DrawnRow {
    PixelRect caption, value, bar;
};
constexpr DrawnRow kDrawnRows[4] = {
    {PixelsFromTwips(75, 0, 690, 255), PixelsFromTwips(1230, 0, 375, 255), PixelsFromTwips(60, 120, 1500, 60)},
    {PixelsFromTwips(75, 180, 375, 255), PixelsFromTwips(1230, 180, 375, 255), PixelsFromTwips(60, 300, 1500, 60)},
    {PixelsFromTwips(75, 360, 495, 255), PixelsFromTwips(1230, 360, 375, 255), PixelsFromTwips(60, 480, 1500, 60)},
    {PixelsFromTwips(75, 585, 615, 255), PixelsFromTwips(720, 585, 885, 255), PixelsFromTwips(60, 705, 1500, 60)},
};

struct GaugeState {
    std::array<const char*, 4> values;
    std::array<Color, 4> valueColors;
    Color captionColor;
    std::array<int, 4> widths;
};

inline QRect Box(const PixelRect& box) { return QRect(box.left, box.top, box.width, box.height); }

// The gauge drawn the plain way, all at once with a painter: white, the
// picture at the top-left, the bars (a one-pixel border in 0x00FFC0C0, filled
// with 0x00FF8080), then the captions and the value texts, a text wider than
// its box squeezed to the box's width.
// The frame's device pixels at the scale the toolkit runs at (1 unless
// QT_SCALE_FACTOR says otherwise).
inline QImage PaintedGauge(const GaugeState& state, const QImage& picture, qreal ratio) {
    QImage image(qCeil(111 * ratio), qCeil(55 * ratio), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    if (!picture.isNull()) painter.drawImage(QPoint(0, 0), picture);
    for (int i = 0; i < 4; ++i) {
        QRect bar(kDrawnRows[i].bar.left, kDrawnRows[i].bar.top, state.widths[i], kDrawnRows[i].bar.height);
        if (bar.width() <= 0) continue;
        painter.fillRect(bar, QColor(0xC0, 0xC0, 0xFF));
        QRect inside = bar.adjusted(1, 1, -1, -1);
        if (!inside.isEmpty()) painter.fillRect(inside, QColor(0x80, 0x80, 0xFF));
    }
    auto text = [&](const PixelRect& where, const char* caption, Color color, int alignment) {
        QRect box = Box(where);
        painter.setFont(ToQFont(Font{}));
        painter.setPen(ToQColor(color));
        QString content = QString::fromUtf8(caption);
        int flags = Qt::AlignTop | Qt::TextSingleLine | alignment;
        int width = painter.fontMetrics().horizontalAdvance(content);
        if (width <= box.width()) {
            painter.drawText(box, flags, content);
            return;
        }
        painter.save();
        painter.translate(box.topLeft());
        painter.scale(static_cast<double>(box.width()) / width, 1.0);
        painter.drawText(QRect(0, 0, width, box.height()), flags, content);
        painter.restore();
    };
    const char* captions[4] = {"SYSTEM", "GDI", "USER", "Memory"};
    for (int i = 0; i < 4; ++i) text(kDrawnRows[i].caption, captions[i], state.captionColor, Qt::AlignLeft);
    for (int i = 0; i < 4; ++i) text(kDrawnRows[i].value, state.values[i], state.valueColors[i], Qt::AlignRight);
    return image;
}

}  // namespace kalupa::testing
