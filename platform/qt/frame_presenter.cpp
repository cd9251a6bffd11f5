#include "platform/qt/frame_presenter.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/hot.h"
#include "platform/qt/box_math.h"
#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_toolkit.h"

namespace kalupa {
namespace {

// Ink may stand out of a text's box by a pixel or two (antialiased edges), so
// a text is drawn again wherever its box comes this close to the clip.
constexpr int kInkMargin = 4;

// A text's box with the margin its ink may reach into.
QRect InkBox(const PixelRect& box) {
    return ToQRect(box).adjusted(-kInkMargin, -kInkMargin, kInkMargin, kInkMargin);
}

}  // namespace

FramePresenter::FramePresenter(QtToolkit& toolkit, QWidget& widget, Color backColor,
                               const std::vector<std::unique_ptr<QtShape>>& shapes,
                               const std::vector<std::unique_ptr<QtLabel>>& labels)
    : toolkit_(toolkit),
      widget_(widget),
      backColor_(backColor),
      shapes_(shapes),
      labels_(labels),
      frame_([this](QPainter& painter, const QRegion& clip) { PaintContents(painter, clip); }) {
    if (xcb_connection_t* connection = toolkit_.FrameConnection()) {
        writer_ = std::make_unique<XImageWriter>(connection, connection != toolkit_.XcbConnection());
    }
}

void FramePresenter::FollowNativeWindow() {
    shownPixels_ = {};
    if (writer_) writer_->SetWindow(static_cast<std::uint32_t>(widget_.internalWinId()));
    ChoosePainting();
    widget_.update();
}

void FramePresenter::AddChildWidget() {
    childWidgets_ = true;
    ChoosePainting();
}

void FramePresenter::SetPicture(QImage picture) {
    picture_ = std::move(picture);
    InvalidateAll();
}

void FramePresenter::PrepareFrame() {
    if (frame_.Prepare(widget_.size(), widget_.devicePixelRatioF())) InvalidateAll();
    RenderFrame();
}

void FramePresenter::Paint(const QRegion& region) {
    PrepareFrame();
    shownPixels_ = FramePixels::Of(frame_.Image());
    if (PaintsDirectly()) {
        for (const QRect& box : region) WriteBox(box);
        writer_->Flush();
        return;
    }
    QPainter painter(&widget_);
    // Device pixels one for one: the frame is drawn at the window's scale.
    painter.setClipRegion(region);
    painter.drawImage(QPointF(0, 0), frame_.Image());
}

KALUPA_HOT bool FramePresenter::PaintsDirectly() const {
    // Child widgets (the About box's button) are Qt's to paint, and so is
    // the window around them.
    return writer_ && writer_->CanWrite() && !childWidgets_;
}

void FramePresenter::ChoosePainting() {
    // Painting on screen with no paint engine, Qt leaves the window's pixels
    // to the paint handler: Qt's connection draws nothing into it.
    widget_.setAttribute(Qt::WA_PaintOnScreen, PaintsDirectly());
}

void FramePresenter::WriteBox(const QRect& box) {
    // A box in logical pixels covers these device pixels at any scale.
    const qreal ratio = frame_.Image().devicePixelRatio();
    WriteDevice(QRect(QPoint(static_cast<int>(std::floor(box.left() * ratio)),
                             static_cast<int>(std::floor(box.top() * ratio))),
                      QPoint(static_cast<int>(std::ceil((box.right() + 1) * ratio)) - 1,
                             static_cast<int>(std::ceil((box.bottom() + 1) * ratio)) - 1)));
}

KALUPA_HOT void FramePresenter::WriteDevice(const QRect& box) {
    const QRect device = Common(box, shownPixels_.rect);
    if (device.isEmpty()) return;
    writer_->Write(shownPixels_.bits + device.top() * shownPixels_.stride + device.left() * 4,
                   static_cast<int>(shownPixels_.stride), device.left(), device.top(), device.width(), device.height());
}

void FramePresenter::Invalidate(const QRect& box) {
    frame_.Invalidate(box);
    const QRect near = box.adjusted(-kInkMargin, -kInkMargin, kInkMargin, kInkMargin);
    for (const auto& label : labels_)
        if (Meet(near, ToQRect(label->Box()))) label->ForgetPlate();
    if (toolkit_.Lock().OnUserInterfaceThread()) widget_.update(box);
}

void FramePresenter::InvalidateAll() {
    frame_.InvalidateAll();
    for (const auto& label : labels_) label->ForgetPlate();
    if (toolkit_.Lock().OnUserInterfaceThread()) widget_.update();
}

KALUPA_HOT void FramePresenter::InvalidateText(QtLabel& label) {
    // Ink of this text may reach into the boxes of the labels around it.
    for (QtLabel* other : NeighbourhoodOf(label).near) other->ForgetPlate();
    bool queued = false;
    for (const QtLabel* changed : changedTexts_) queued = queued || changed == &label;
    if (!queued) changedTexts_.push_back(&label);
    if (toolkit_.Lock().OnUserInterfaceThread()) widget_.update(InkBox(label.Box()));
}

KALUPA_HOT const FramePresenter::Neighbourhood& FramePresenter::NeighbourhoodOf(const QtLabel& label) {
    if (neighbourhoods_.size() != labels_.size()) FindNeighbourhoods();
    for (std::size_t i = 0; i < labels_.size(); ++i)
        if (labels_[i].get() == &label) return neighbourhoods_[i];
    static const Neighbourhood kAlone;
    return kAlone;
}

void FramePresenter::FindNeighbourhoods() {
    neighbourhoods_.assign(labels_.size(), {});
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        const QRect near = InkBox(labels_[i]->Box());
        for (std::size_t j = 0; j < labels_.size(); ++j) {
            if (j == i || !Meet(near, ToQRect(labels_[j]->Box()))) continue;
            neighbourhoods_[i].near.push_back(labels_[j].get());
            if (j > i) neighbourhoods_[i].onTop = false;
        }
    }
}

void FramePresenter::PaintWithout(const QtLabel& label, QImage& picture) {
    const QImage& image = frame_.Image();
    picture = QImage(image.size(), QImage::Format_RGB32);
    picture.setDevicePixelRatio(image.devicePixelRatio());
    const QRegion clip(ToQRect(label.Box()));
    QPainter painter(&picture);
    painter.setClipRegion(clip);
    PaintContents(painter, clip, &label);
}

void FramePresenter::RenderFrame() {
    // A text that changed alone is drawn from its plate and glyphs; one that
    // cannot be, or shares its box with a later text, goes to the painter.
    // Its ink may stand out of its box (by a device pixel at a fractional
    // scale), so the painter draws the box with the margin around it.
    for (QtLabel* label : changedTexts_)
        if (!OnTop(*label)) frame_.Invalidate(InkBox(label->Box()));
    QRegion drawn = frame_.RenderChanges();
    QImage& image = frame_.Image();
    const FramePixels pixels = FramePixels::Of(image);
    bool slow = false;
    for (QtLabel* label : changedTexts_) {
        const QRect box = ToQRect(label->Box());
        // (QRegion::contains of a rectangle says whether they overlap.)
        if (image.isNull() || (QRegion(box) - drawn).isEmpty() || !OnTop(*label)) continue;
        if (!label->DrawQuickly(pixels, true)) {
            frame_.Invalidate(InkBox(label->Box()));
            slow = true;
            continue;
        }
        if (!label->QuickChecked()) {
            // The first quick drawing of each text is held against the
            // painter's; where they differ (another font rendering, blending
            // with gamma) the painter draws that text from then on.
            const QRect device = GlyphText::DeviceBox(box, image.devicePixelRatio()) & image.rect();
            const QImage quick = image.copy(device);
            frame_.Invalidate(box);
            frame_.RenderChanges();
            label->QuickChecked(image.copy(device) == quick);
        }
        drawn += box;
    }
    changedTexts_.clear();
    if (slow) frame_.RenderChanges();
}

KALUPA_HOT void FramePresenter::PresentTick(bool visible) {
    // The clock thread draws no more than texts from their plates and glyphs
    // found to match the painter; whatever needs Qt's painter or fonts is
    // painted on the user-interface thread. So the clock thread never uses
    // Qt's drawing machinery, not even while the program is ending.
    if (changedTexts_.empty() && !frame_.AnyInvalid()) {
        // Most ticks change nothing shown; their questions still go out.
        if (writer_) writer_->Flush();
        return;
    }
    // The frame as the window was last painted from it; none since the window changed.
    const bool direct = visible && PaintsDirectly() && shownPixels_.bits;
    const bool painterWork = frame_.AnyInvalid();
    for (auto changed = changedTexts_.begin(); changed != changedTexts_.end();) {
        QtLabel& label = **changed;
        QRect drawn;
        if (direct && label.DrawsQuickly() && OnTop(label) &&
            !(painterWork && frame_.Invalid().intersects(InkBox(label.Box()))) &&
            label.DrawQuickly(shownPixels_, false, &drawn)) {
            WriteDevice(drawn);
            changed = changedTexts_.erase(changed);
        } else {
            ++changed;
        }
    }
    // The tick's questions go out in the same write as its drawing.
    if (writer_) writer_->Flush();
    // A hidden window is painted whole when it is shown again. The texts
    // left in changedTexts_ are the painter's, with what it had to do already.
    if ((!painterWork && changedTexts_.empty()) || !visible) return;
    QRegion left = frame_.Invalid();
    for (const QtLabel* label : changedTexts_) left += InkBox(label->Box());
    if (left.isEmpty()) return;
    QMetaObject::invokeMethod(&widget_, [this, left] { widget_.update(left); }, Qt::QueuedConnection);
}

void FramePresenter::PaintContents(QPainter& painter, const QRegion& clip, const QtLabel* without) {
    const QColor background = ToQColor(backColor_);
    painter.fillRect(clip.boundingRect(), background);
    // The picture sits at the top-left at its own size, cut at the window's edges.
    if (!picture_.isNull()) painter.drawImage(QPoint(0, 0), picture_);
    for (const auto& shape : shapes_) shape->Paint(painter);
    // Laying out a text is the dear part: only those near the clip are drawn.
    for (const auto& label : labels_) {
        const QRect near = InkBox(label->Box());
        if (label.get() != without && clip.intersects(near)) label->Paint(painter, background);
    }
}

}  // namespace kalupa
