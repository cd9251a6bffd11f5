#include "platform/qt/frame_presenter.h"

#include <QPainter>
#include <QScreen>
#include <time.h>

#include <algorithm>
#include <cmath>

#include "platform/hot.h"
#include "platform/qt/box_math.h"
#include "platform/qt/qt_controls.h"
#include "platform/qt/handler_lock.h"

namespace kalupa {
namespace {

// Ink may stand out of a text's box by a pixel or two (antialiased edges), so
// a text is drawn again wherever its box comes this close to the clip.
constexpr int kInkMargin = 4;

// The display's rate where the screen does not say.
constexpr qreal kUsualRefreshRate = 60;

std::int64_t NowNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// A text's box with the margin its ink may reach into.
QRect InkBox(const PixelRect& box) {
    return ToQRect(box).adjusted(-kInkMargin, -kInkMargin, kInkMargin, kInkMargin);
}

// The smallest box holding both (an empty one holds nothing).
QRect Span(const QRect& a, const QRect& b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return QRect(QPoint(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                 QPoint(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
}

// The device pixels a box in logical pixels covers at any scale.
QRect DevicePixelsOf(const QRect& box, qreal ratio) {
    return QRect(QPoint(static_cast<int>(std::floor(box.left() * ratio)),
                        static_cast<int>(std::floor(box.top() * ratio))),
                 QPoint(static_cast<int>(std::ceil((box.right() + 1) * ratio)) - 1,
                        static_cast<int>(std::ceil((box.bottom() + 1) * ratio)) - 1));
}

}  // namespace

FramePresenter::FramePresenter(HandlerLock& lock, xcb_connection_t* toolkitConnection,
                               xcb_connection_t* frameConnection, QWidget& widget, Color backColor,
                               const std::vector<std::unique_ptr<QtShape>>& shapes,
                               const std::vector<std::unique_ptr<QtLabel>>& labels)
    : lock_(lock),
      widget_(widget),
      backColor_(backColor),
      shapes_(shapes),
      labels_(labels),
      frame_([this](QPainter& painter, const QRegion& clip) { PaintContents(painter, clip); }) {
    if (frameConnection)
        writer_ = std::make_unique<XImageWriter>(frameConnection, frameConnection != toolkitConnection);
    // A tick's changes go in here without making room.
    changedTexts_.reserve(16);
    changedShapes_.reserve(16);
    laidTexts_.reserve(16);
}

void FramePresenter::FollowNativeWindow() {
    shownPixels_ = {};
    barLooks_.Forget();
    // A frame the display cannot show is drawn for nothing, and costs the
    // X server and a compositor as much as one it shows.
    const QScreen* screen = widget_.screen();
    const qreal rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : kUsualRefreshRate;
    frameInterval_ = static_cast<std::int64_t>(1e9 / rate);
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
    if (childWidgets_) return;
    std::vector<QRect> quick;
    RenderAtWidgetSize(quick);
    FinishDrawing();
}

void FramePresenter::Paint(const QRegion& region) {
    if (childWidgets_) {
        // A window that Qt paints for the sake of its buttons (the About box)
        // is painted straight into Qt's picture of it: a frame of its own
        // would only hold the same pixels once more.
        frame_.Drop();
        ForgetChangedTexts();
        changedShapes_.clear();
        QPainter painter(&widget_);
        painter.setClipRegion(region);
        PaintContents(painter, region);
        return;
    }
    std::vector<QRect> quick;
    const QRegion painted = RenderAtWidgetSize(quick);
    shownPixels_ = FramePixels::Of(frame_.Image());
    if (PaintsDirectly()) {
        for (const QRect& box : region + painted) WriteBox(box);
        for (const QRect& box : quick) WriteDevice(box);
        writer_->Flush();
        FinishDrawing();
        return;
    }
    FinishDrawing();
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

void FramePresenter::WriteBox(const QRect& box) { WriteDevice(DevicePixelsOf(box, frame_.Image().devicePixelRatio())); }

KALUPA_HOT void FramePresenter::WriteDevice(const QRect& box) {
    const QRect device = Common(box, shownPixels_.rect);
    if (device.isEmpty()) return;
    writer_->Write(shownPixels_.bits + device.top() * shownPixels_.stride + device.left() * 4,
                   static_cast<int>(shownPixels_.stride), device.left(), device.top(), device.width(), device.height());
}

void FramePresenter::Invalidate(const QRect& box) {
    // The plates under the box follow once the painter has drawn it (PainterDrew).
    frame_.Invalidate(box);
    if (lock_.OnUserInterfaceThread()) widget_.update(box);
}

void FramePresenter::InvalidateAll() {
    frame_.InvalidateAll();
    barLooks_.Forget();
    for (const auto& label : labels_) label->ForgetPlate();
    if (lock_.OnUserInterfaceThread()) widget_.update();
}

KALUPA_HOT void FramePresenter::InvalidateText(QtLabel& label) {
    // The bars' looks hold the texts the painter drew.
    if (label.InBarLooks()) barLooks_.Forget();
    if (!label.TextChanged()) {
        label.TextChanged(true);
        changedTexts_.push_back(&label);
    }
    if (lock_.OnUserInterfaceThread()) widget_.update(InkBox(label.Box()));
}

KALUPA_HOT void FramePresenter::InvalidateShape(QtShape& shape, int oldWidth) {
    if (lock_.OnUserInterfaceThread()) {
        PaintShapeChange({&shape, oldWidth});
        return;
    }
    for (const ShapeChange& change : changedShapes_)
        if (change.shape == &shape) return;
    changedShapes_.push_back({&shape, oldWidth});
}

void FramePresenter::PaintShapeChange(const ShapeChange& change) {
    // Both widths' extents, as far as the window goes.
    const QRect widest = change.shape->WidestBox();
    const int reach = std::clamp(std::max(change.shape->Width(), change.oldWidth), 0, widest.width());
    Invalidate(QRect(widest.left(), widest.top(), reach, widest.height()));
}

KALUPA_HOT void FramePresenter::Drawn(QtLabel& label) {
    label.TextChanged(false);
    changedTexts_.erase(std::find(changedTexts_.begin(), changedTexts_.end(), &label));
}

void FramePresenter::ForgetChangedTexts() {
    for (QtLabel* label : changedTexts_) label->TextChanged(false);
    changedTexts_.clear();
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

QRegion FramePresenter::RenderByPainter() {
    const QRegion drawn = frame_.RenderChanges();
    if (!drawn.isEmpty()) PainterDrew(drawn);
    return drawn;
}

void FramePresenter::PainterDrew(const QRegion& region) {
    // The painter drew everything in the region as it is now. A text drawn
    // from glyphs whose glyphs ink none of it still shows its quick drawing,
    // and what lies under it there is what the frame shows; one that inks
    // it was drawn again the same, but what lies under it there is not
    // known; any other text drawn there is the painter's now.
    QImage& image = frame_.Image();
    const FramePixels pixels = FramePixels::Of(image);
    for (const auto& label : labels_) {
        const bool quick = label->ShownQuickly() && !label->TextChanged();
        const QRect ink = label->ShownInk(pixels);
        bool painted = false;
        bool inked = false;
        for (const QRect& box : region) {
            painted = painted || box.intersects(InkBox(label->Box()));
            inked = inked || Meet(ink, DevicePixelsOf(box, pixels.ratio));
        }
        if (!painted) continue;
        if (!quick) {
            label->ShownByPainter();
            label->ForgetPlate();
        } else if (inked) {
            label->ForgetPlate();
        } else if (label->HasPlate()) {
            for (const QRect& box : region) label->TakePlate(pixels, DevicePixelsOf(box, pixels.ratio));
        }
    }
}

QRegion FramePresenter::RenderAtWidgetSize(std::vector<QRect>& quick) {
    if (frame_.Prepare(widget_.size(), widget_.devicePixelRatioF())) InvalidateAll();
    return RenderFrame(quick);
}

QRegion FramePresenter::RenderFrame(std::vector<QRect>& quick) {
    QRegion drawn = RenderByPainter();
    QImage& image = frame_.Image();
    if (image.isNull()) {
        ForgetChangedTexts();
        return drawn;
    }
    const FramePixels pixels = FramePixels::Of(image);
    // A text that changed is drawn from its plate and glyphs where no text
    // drawn after it inks where it does; one that cannot be goes to the
    // painter, which draws its box and the margin its ink may reach into.
    for (auto changed = changedTexts_.begin(); changed != changedTexts_.end();) {
        // (QRegion::contains of a rectangle says whether they overlap.)
        if ((QRegion(ToQRect((*changed)->Box())) - drawn).isEmpty()) {
            (*changed)->TextChanged(false);
            changed = changedTexts_.erase(changed);
        } else {
            ++changed;
        }
    }
    DrawChangedTexts(pixels, true, &quick);
    for (QtLabel* label : changedTexts_) {
        label->ShownByPainter();
        frame_.Invalidate(InkBox(label->Box()));
    }
    ForgetChangedTexts();
    if (frame_.AnyInvalid()) drawn += RenderByPainter();
    // A text drawn from glyphs whose plate went, or that the painter drew,
    // gets its plate and its quick drawing back, so that the next tick can
    // draw it; the frame shows the same pixels either way. What the painter
    // then draws around a box may take another text's plate, which comes
    // back in the next round; a text gives its margin to the painter once.
    for (std::size_t round = 0; round <= labels_.size(); ++round) {
        bool restored = false;
        for (const auto& label : labels_) {
            if (!label->DrawsQuickly() || label->ShownQuickly() || !label->Prepare(pixels, true) ||
                InkMeetsLater(*label, pixels))
                continue;
            label->DrawPrepared(pixels);
            DrawAroundAgain(*label);
            // The bars' looks hold this text as the painter drew it.
            if (label->InBarLooks()) barLooks_.Forget();
            restored = true;
        }
        if (!frame_.AnyInvalid()) break;
        drawn += RenderByPainter();
        if (!restored) break;
    }
    return drawn;
}

void FramePresenter::DrawAroundAgain(QtLabel& label) {
    // What the painter drew of the text outside its plate goes: the painter
    // draws the margin around the box again (and this text in it, which
    // inks nothing there).
    if (!label.PaintedOutside()) return;
    for (const QRect& margin : QRegion(InkBox(label.Box())) - QRegion(ToQRect(label.Box()))) frame_.Invalidate(margin);
    label.OutsideDrawnAgain();
}

KALUPA_HOT void FramePresenter::DrawChangedTexts(const FramePixels& pixels, bool mayPaint,
                                                 std::vector<QRect>* drawn) {
    // Every changed text is laid first, so that each knows where the others
    // will ink; then they are drawn in the order the painter draws them.
    // (Where the painter is to draw near a text, what lies under it is not
    // drawn yet: the painter draws it too.)
    const bool painterWork = frame_.AnyInvalid();
    for (QtLabel* label : laidTexts_) label->LaidToDraw(false);
    laidTexts_.clear();
    for (QtLabel* label : changedTexts_) {
        if (painterWork && frame_.Invalid().intersects(InkBox(label->Box()))) continue;
        // (A text the painter drew may have inked around its box: only the
        // user-interface thread, where the painter is at hand, draws it next.)
        if (!mayPaint && (!label->DrawsQuickly() || label->PaintedOutside())) continue;
        if (!label->Prepare(pixels, mayPaint)) continue;
        label->LaidToDraw(true);
        laidTexts_.push_back(label);
    }
    if (laidTexts_.empty()) return;
    for (const auto& each : labels_) {
        QtLabel& label = *each;
        if (!label.LaidToDraw() || InkMeetsLater(label, pixels)) continue;
        const QRect before = label.ShownInk(pixels);
        const QRect box = label.DrawPrepared(pixels);
        label.LaidToDraw(false);
        Drawn(label);
        if (mayPaint) DrawAroundAgain(label);
        if (label.InBarLooks()) barLooks_.Forget();
        if (mayPaint && !label.QuickChecked()) {
            // The first quick drawing of each text is held against the
            // painter's; where they differ (another font rendering, blending
            // with gamma) the painter draws that text from then on.
            const QImage& image = frame_.Image();
            const QRect device = label.DeviceBox(pixels);
            const QImage quickPixels = image.copy(device);
            frame_.Invalidate(ToQRect(label.Box()));
            RenderByPainter();
            label.QuickChecked(image.copy(device) == quickPixels);
            if (drawn) drawn->push_back(device);
            continue;
        }
        // The frame changed where the text inked before or inks now.
        CarryToPlates(pixels, Common(box, Span(before, label.ShownInk(pixels))), &label);
        if (drawn) {
            drawn->push_back(box);
        } else {
            WriteDevice(box);
        }
    }
}

KALUPA_HOT bool FramePresenter::InkMeetsLater(const QtLabel& label, const FramePixels& pixels) const {
    const QRect ink = label.LaidInk();
    if (ink.isEmpty()) return false;
    bool later = false;
    for (const auto& other : labels_) {
        if (other.get() == &label) {
            later = true;
            continue;
        }
        if (!later) continue;
        // A changed text after this one inks where it does now until it is
        // drawn, and then where it was laid; one not laid may ink anywhere
        // in its box.
        QRect otherInk = other->ShownInk(pixels);
        if (other->TextChanged())
            otherInk = other->LaidToDraw() ? Span(otherInk, other->LaidInk()) : other->DeviceBox(pixels);
        if (Meet(ink, otherInk)) return true;
    }
    return false;
}

KALUPA_HOT void FramePresenter::CarryToPlates(const FramePixels& pixels, const QRect& part, const QtLabel* except) {
    if (part.isEmpty()) return;
    for (const auto& label : labels_) {
        if (label.get() == except || !label->HasPlate() || !Meet(label->PlateRect(), part)) continue;
        // What lies under a text is the frame without it: where the text
        // inks the part, the frame cannot tell.
        if (Meet(label->ShownInk(pixels), part) || (label->TextChanged() && Meet(label->LaidInk(), part))) {
            label->ForgetPlate();
            continue;
        }
        label->TakePlate(pixels, part);
    }
}

KALUPA_HOT bool FramePresenter::DrawShapeChange(const ShapeChange& change) {
    bool valid = false;
    const QRect part = barLooks_.Changed(*change.shape, change.oldWidth, change.shape->Width(), shownPixels_, valid);
    if (!valid) return false;
    if (part.isEmpty()) return true;
    // The texts over the columns that change: one drawn from its glyphs is
    // drawn again over the new pixels (no other may ink there, and nothing
    // the painter draws may come over it); one the painter drew must be in
    // the bar's looks.
    QtLabel* over = nullptr;
    bool later = false;
    for (const auto& each : labels_) {
        QtLabel& label = *each;
        if (!Meet(label.DeviceBox(shownPixels_), part)) continue;
        if (!label.ShownQuickly()) {
            if (!label.InBarLooks()) return false;
            if (later && Meet(label.DeviceBox(shownPixels_), Common(over->ShownInk(shownPixels_), part))) return false;
            continue;
        }
        if (!Meet(label.ShownInk(shownPixels_), part)) continue;
        if (over || !label.CanDrawAgain() || label.InBarLooks()) return false;
        over = &label;
        later = true;
    }
    barLooks_.Show(*change.shape, change.shape->Width(), shownPixels_, part);
    if (over) over->DrawAgainOver(shownPixels_, Common(part, over->PlateRect()));
    CarryToPlates(shownPixels_, part, over);
    WriteDevice(part);
    return true;
}

KALUPA_HOT void FramePresenter::PresentTick(bool visible) {
    // The clock thread draws no more than texts from their plates and glyphs
    // found to match the painter, and bars from their looks; whatever needs
    // Qt's painter or fonts is drawn on the user-interface thread. So the
    // clock thread never uses Qt's drawing machinery, not even while the
    // program is ending.
    if (changedTexts_.empty() && changedShapes_.empty() && !frame_.AnyInvalid()) {
        // Most ticks change nothing shown; their questions still go out.
        if (writer_) writer_->Flush();
        return;
    }
    // The frame as the window was last painted from it; none since the window changed.
    const bool direct = visible && PaintsDirectly() && shownPixels_.bits;
    // No more frames than the display shows: a tick that comes before the
    // display's next frame leaves its changes to the next tick (within the
    // tick's interval, as the display shows them no sooner), which draws
    // them as they are then.
    if (direct && !frame_.AnyInvalid()) {
        const std::int64_t now = NowNanoseconds();
        if (now < nextFrame_) {
            if (writer_) writer_->Flush();
            return;
        }
        nextFrame_ = std::max(nextFrame_ + frameInterval_, now);
    }
    for (const ShapeChange& change : changedShapes_)
        if (!direct || !DrawShapeChange(change)) PaintShapeChange(change);
    changedShapes_.clear();
    if (direct && !changedTexts_.empty()) DrawChangedTexts(shownPixels_, false, nullptr);
    // (Both queued the boxes they drew.) The tick's questions go out in the
    // same write as its drawing.
    if (writer_) writer_->Flush();
    // A hidden window is drawn whole when it is shown again.
    if (visible && (frame_.AnyInvalid() || !changedTexts_.empty())) PresentLater();
}

void FramePresenter::PresentLater() {
    if (!PaintsDirectly()) {
        QRegion left = frame_.Invalid();
        for (const QtLabel* label : changedTexts_) left += InkBox(label->Box());
        if (left.isEmpty()) return;
        QMetaObject::invokeMethod(&widget_, [this, left] { widget_.update(left); }, Qt::QueuedConnection);
        return;
    }
    if (presentPosted_) return;
    presentPosted_ = true;
    QMetaObject::invokeMethod(
        &widget_,
        [this] {
            presentPosted_ = false;
            PresentLeftOver();
        },
        Qt::QueuedConnection);
}

void FramePresenter::PresentLeftOver() {
    // A window hidden, or not painted since it changed, is drawn whole by its next paint.
    if (!widget_.isVisible() || !PaintsDirectly() || !shownPixels_.bits) {
        widget_.update();
        return;
    }
    if (frame_.Prepare(widget_.size(), widget_.devicePixelRatioF())) {
        InvalidateAll();
        return;
    }
    std::vector<QRect> quick;
    const QRegion painted = RenderFrame(quick);
    for (const QRect& box : painted) WriteBox(box);
    for (const QRect& box : quick) WriteDevice(box);
    writer_->Flush();
    FinishDrawing();
}

void FramePresenter::FinishDrawing() {
    QImage& image = frame_.Image();
    if (image.isNull() || !PaintsDirectly() || barLooks_.Valid()) return;
    for (const auto& label : labels_) label->InBarLooks(!label->ShownQuickly());
    barLooks_.Make(shapes_, image, [this](QPainter& painter, const QRegion& clip, QtShape::Look look) {
        PaintContents(painter, clip, nullptr, look);
    });
}

void FramePresenter::PaintContents(QPainter& painter, const QRegion& clip, const QtLabel* without,
                                   std::optional<QtShape::Look> barLook) {
    const QColor background = ToQColor(backColor_);
    painter.fillRect(clip.boundingRect(), background);
    // The picture sits at the top-left at its own size, cut at the window's edges.
    if (!picture_.isNull()) painter.drawImage(QPoint(0, 0), picture_);
    for (const auto& shape : shapes_) {
        if (barLook) {
            shape->PaintWidest(painter, *barLook);
        } else {
            shape->Paint(painter);
        }
    }
    // Laying out a text is the dear part: only those near the clip are drawn.
    for (const auto& label : labels_) {
        if (label.get() == without || (barLook && !label->InBarLooks())) continue;
        if (clip.intersects(InkBox(label->Box()))) label->Paint(painter, background);
    }
}

}  // namespace kalupa
