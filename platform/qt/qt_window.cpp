#include "platform/qt/qt_window.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/linux/folder_file_list.h"
#include "platform/file_list/matching_file_list.h"
#include "platform/qt/clock_timer.h"
#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/x11/taskbar_states.h"
#include "platform/x11/window_functions.h"
#include "platform/x11/x_connection.h"

namespace kalupa {
namespace {

// A picture larger than this is not a skin; its pixels are never allocated.
constexpr qint64 kMaxPicturePixels = 4096LL * 4096LL;

Qt::WindowFlags FlagsFor(const WindowStyle& style) {
    // Tool windows get no taskbar button from window managers that go by the
    // window's type; PrepareShowing tells the others.
    Qt::WindowFlags flags = style.showInTaskbar ? Qt::Window : Qt::Tool;
    if (style.border == BorderStyle::None) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
        if (style.controlBox) flags |= Qt::WindowCloseButtonHint;
    }
    return flags;
}

// Ink may stand out of a text's box by a pixel or two (antialiased edges), so
// a text is drawn again wherever its box comes this close to the clip.
constexpr int kInkMargin = 4;

// A text's box with the margin its ink may reach into.
QRect InkBox(const PixelRect& box) {
    return ToQRect(box).adjusted(-kInkMargin, -kInkMargin, kInkMargin, kInkMargin);
}

}  // namespace

QtWindow::QtWindow(QtToolkit& toolkit, const WindowStyle& style)
    : toolkit_(toolkit),
      style_(style),
      surface_(std::make_unique<WindowSurface>(*this, FlagsFor(style))),
      frame_([this](QPainter& painter, const QRegion& clip) { PaintContents(painter, clip); }) {
    if (xcb_connection_t* connection = toolkit_.FrameConnection()) {
        writer_ = std::make_unique<XImageWriter>(connection, connection != toolkit_.XcbConnection());
    }
    surface_->setWindowTitle(QString::fromStdString(style.caption));
    QPalette palette = surface_->palette();
    palette.setColor(QPalette::Window, ToQColor(style.backColor));
    surface_->setPalette(palette);
    if (style.clientWidthTwips > 0 && style.clientHeightTwips > 0)
        surface_->setFixedSize(style.clientWidthTwips / kTwipsPerPixel, style.clientHeightTwips / kTwipsPerPixel);
    contentWidth_ = surface_->width();
    toolkit_.Register(this, {surface_.get(), [this](QPoint globalPointer) { BeginMove(globalPointer); }});
}

QtWindow::~QtWindow() {
    toolkit_.Unregister(this);
    // Controls refer to the surface; they go before it, the timers first.
    StopTimers();
    timers_.clear();
    menus_.clear();
    buttons_.clear();
    labels_.clear();
    shapes_.clear();
}

void QtWindow::EnsureCreated() {
    surface_->winId();
    // No window of the program is minimised or maximised: without a taskbar
    // button a minimised gauge could not be found again. The Motif hints say
    // so (PrepareShowing) and the fixed size rules out maximising, but
    // openbox offers minimising to every window except toolbars and menus, so
    // the window is also typed a toolbar (before the utility type Qt gives
    // tool windows). Qt writes the type only once the native window exists.
    if (!style_.showInTaskbar) surface_->setAttribute(Qt::WA_X11NetWmWindowTypeToolBar);
}

void QtWindow::PrepareShowing() {
    xcb_connection_t* connection = toolkit_.XcbConnection();
    if (!connection || surface_->isVisible()) return;
    const auto window = static_cast<unsigned>(surface_->winId());
    if (!style_.showInTaskbar) KeepOffTaskbarAndPager(connection, window);
    AllowMoveAndCloseOnly(connection, window);
}

template <typename Action>
void QtWindow::OnUserInterfaceThread(Action action) {
    if (toolkit_.Lock().OnUserInterfaceThread()) {
        action();
        return;
    }
    // The tick asked for it from the clock thread: the widget is changed on
    // its own thread, under the lock, once this tick is over. The program's
    // view of the window (Loaded, Visible) has changed already.
    QMetaObject::invokeMethod(surface_.get(), std::move(action), Qt::QueuedConnection);
}

void QtWindow::FollowNativeWindow() {
    contentWidth_ = surface_->width();
    deviceSize_ = QSize();
    surface_->WatchNativeWindow();
    if (writer_) writer_->SetWindow(static_cast<std::uint32_t>(surface_->internalWinId()));
    ChoosePainting();
    surface_->update();
}

bool QtWindow::PaintsDirectly() const {
    // Child widgets (the About box's button) are Qt's to paint, and so is
    // the window around them.
    return writer_ && writer_->CanWrite() && buttons_.empty();
}

void QtWindow::ChoosePainting() {
    // Painting on screen with no paint engine, Qt leaves the window's pixels
    // to the paint handler: Qt's connection draws nothing into it.
    surface_->setAttribute(Qt::WA_PaintOnScreen, PaintsDirectly());
}

void QtWindow::WriteBox(const QRect& box) {
    // A box in logical pixels covers these device pixels at any scale.
    const qreal ratio = frame_.Image().devicePixelRatio();
    WriteDevice(QRect(QPoint(static_cast<int>(std::floor(box.left() * ratio)),
                             static_cast<int>(std::floor(box.top() * ratio))),
                      QPoint(static_cast<int>(std::ceil((box.right() + 1) * ratio)) - 1,
                             static_cast<int>(std::ceil((box.bottom() + 1) * ratio)) - 1)));
}

void QtWindow::WriteDevice(const QRect& box) {
    const QImage& image = frame_.Image();
    const QRect device = box.intersected(image.rect());
    if (device.isEmpty()) return;
    writer_->Write(image.constScanLine(device.top()) + device.left() * 4, static_cast<int>(image.bytesPerLine()),
                   device.left(), device.top(), device.width(), device.height());
}

void QtWindow::Invalidate(const QRect& box) {
    frame_.Invalidate(box);
    const QRect near = box.adjusted(-kInkMargin, -kInkMargin, kInkMargin, kInkMargin);
    for (const auto& label : labels_)
        if (near.intersects(ToQRect(label->Box()))) label->ForgetPlate();
    if (toolkit_.Lock().OnUserInterfaceThread()) surface_->update(box);
}

void QtWindow::InvalidateAll() {
    frame_.InvalidateAll();
    for (const auto& label : labels_) label->ForgetPlate();
    if (toolkit_.Lock().OnUserInterfaceThread()) surface_->update();
}

void QtWindow::InvalidateText(QtLabel& label) {
    // Ink of this text may reach into the boxes of the labels around it.
    const QRect near = InkBox(label.Box());
    for (const auto& other : labels_)
        if (other.get() != &label && near.intersects(ToQRect(other->Box()))) other->ForgetPlate();
    if (std::find(changedTexts_.begin(), changedTexts_.end(), &label) == changedTexts_.end())
        changedTexts_.push_back(&label);
    if (toolkit_.Lock().OnUserInterfaceThread()) surface_->update(near);
}

bool QtWindow::OnTop(const QtLabel& label) const {
    const QRect near = InkBox(label.Box());
    auto self = std::find_if(labels_.begin(), labels_.end(), [&](const auto& other) { return other.get() == &label; });
    for (auto later = self + 1; later < labels_.end(); ++later)
        if (near.intersects(ToQRect((*later)->Box()))) return false;
    return true;
}

void QtWindow::PaintWithout(const QtLabel& label, QImage& picture) {
    const QImage& image = frame_.Image();
    picture = QImage(image.size(), QImage::Format_RGB32);
    picture.setDevicePixelRatio(image.devicePixelRatio());
    const QRegion clip(ToQRect(label.Box()));
    QPainter painter(&picture);
    painter.setClipRegion(clip);
    PaintContents(painter, clip, &label);
}

void QtWindow::RenderFrame() {
    // A text that changed alone is drawn from its plate and glyphs; one that
    // cannot be, or shares its box with a later text, goes to the painter.
    // Its ink may stand out of its box (by a device pixel at a fractional
    // scale), so the painter draws the box with the margin around it.
    for (QtLabel* label : changedTexts_)
        if (!OnTop(*label)) frame_.Invalidate(InkBox(label->Box()));
    QRegion drawn = frame_.RenderChanges();
    QImage& image = frame_.Image();
    bool slow = false;
    for (QtLabel* label : changedTexts_) {
        const QRect box = ToQRect(label->Box());
        // (QRegion::contains of a rectangle says whether they overlap.)
        if (image.isNull() || (QRegion(box) - drawn).isEmpty() || !OnTop(*label)) continue;
        if (!label->DrawQuickly(image, true)) {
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

void QtWindow::PresentTick() {
    // The clock thread draws no more than texts from their plates and glyphs
    // found to match the painter; whatever needs Qt's painter or fonts is
    // painted on the user-interface thread. So the clock thread never uses
    // Qt's drawing machinery, not even while the program is ending.
    if (changedTexts_.empty() && frame_.Invalid().isEmpty()) {
        // Most ticks change nothing shown; their questions still go out.
        if (writer_) writer_->Flush();
        return;
    }
    QImage& image = frame_.Image();
    const bool direct = visible_ && PaintsDirectly() && !image.isNull() && image.size() == deviceSize_;
    const QRegion& painterWork = frame_.Invalid();
    QRegion left = painterWork;
    for (auto changed = changedTexts_.begin(); changed != changedTexts_.end();) {
        QtLabel& label = **changed;
        const QRect near = InkBox(label.Box());
        QRect drawn;
        if (direct && label.DrawsQuickly() && OnTop(label) && !painterWork.intersects(near) &&
            label.DrawQuickly(image, false, &drawn)) {
            WriteDevice(drawn);
            changed = changedTexts_.erase(changed);
        } else {
            left += near;
            ++changed;
        }
    }
    // The tick's questions go out in the same write as its drawing.
    if (writer_) writer_->Flush();
    // A hidden window is painted whole when it is shown again.
    if (left.isEmpty() || !visible_) return;
    QMetaObject::invokeMethod(surface_.get(), [this, left] { surface_->update(left); }, Qt::QueuedConnection);
}

void QtWindow::Show() {
    loaded_ = true;
    visible_ = true;
    OnUserInterfaceThread([this] {
        EnsureCreated();
        PrepareShowing();
        // Showing the window never takes the keyboard from another program,
        // as on Windows, where a program in the background cannot take the
        // foreground: the window manager is told not to activate it.
        surface_->setAttribute(Qt::WA_ShowWithoutActivating, !toolkit_.HasKeyboard());
        surface_->show();
    });
}

void QtWindow::ShowModal(Window& owner) {
    loaded_ = true;
    visible_ = true;
    auto& ownerWindow = static_cast<QtWindow&>(owner);
    EnsureCreated();
    if (QWindow* handle = surface_->windowHandle()) {
        ownerWindow.EnsureCreated();
        handle->setTransientParent(ownerWindow.surface_->windowHandle());
    }
    surface_->setWindowModality(Qt::ApplicationModal);
    if (style_.centerOnOwner) {
        QRect ownerFrame = ownerWindow.surface_->frameGeometry();
        QSize size = surface_->frameGeometry().size();
        surface_->move(ownerFrame.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    PrepareShowing();
    surface_->show();
    surface_->activateWindow();
    QEventLoop loop;
    modalLoop_ = &loop;
    if (loaded_) loop.exec();
    toolkit_.Lock().Hold();
    modalLoop_ = nullptr;
}

void QtWindow::Hide() {
    visible_ = false;
    OnUserInterfaceThread([this] { surface_->hide(); });
}

void QtWindow::Unload() {
    if (!loaded_) return;
    loaded_ = false;
    if (OnUnload) OnUnload();
    visible_ = false;
    OnUserInterfaceThread([this] {
        surface_->hide();
        if (modalLoop_) modalLoop_->quit();
    });
}

bool QtWindow::Visible() const { return visible_; }

void QtWindow::SetFocus() {
    OnUserInterfaceThread([this] {
        // As SetFocus from a program in the background on Windows: the window
        // comes above the others, but takes the keyboard only where the
        // program has it already.
        surface_->raise();
        if (toolkit_.HasKeyboard()) surface_->activateWindow();
    });
}

void QtWindow::Move(double left, double top) {
    // Window positions are 16-bit on the X wire; anything beyond is held at the
    // limit instead of wrapping round to the other side of the screen.
    double ratio = std::max(1.0, surface_->devicePixelRatioF());
    double limit = 32767.0 / ratio;
    auto toPixels = [limit](double twips) {
        double pixels = std::isfinite(twips) ? std::round(twips / kTwipsPerPixel) : 0.0;
        return static_cast<int>(std::clamp(pixels, -limit, limit));
    };
    surface_->move(toPixels(left), toPixels(top));
}

void QtWindow::Move(double left, double top, double width, double height) {
    Move(left, top);
    auto toSize = [](double twips) {
        double pixels = std::isfinite(twips) ? std::round(twips / kTwipsPerPixel) : 0.0;
        return static_cast<int>(std::clamp(pixels, 1.0, 16384.0));
    };
    // The size is the program's alone: the window manager is told that the
    // window can be neither smaller nor larger.
    surface_->setFixedSize(toSize(width), toSize(height));
}

QPoint QtWindow::Position() const {
    // A window manager that frames the window may leave the toolkit's idea of
    // its place behind, so where the X server can tell, it is asked.
    xcb_connection_t* connection = toolkit_.XcbConnection();
    int x = 0;
    int y = 0;
    if (!connection || !surface_->testAttribute(Qt::WA_WState_Created) ||
        !PositionOnRoot(connection, static_cast<unsigned>(surface_->winId()), x, y)) {
        return surface_->pos();
    }
    return QPoint(x, y) / surface_->devicePixelRatioF();
}

float QtWindow::Left() const { return static_cast<float>(Position().x()) * kTwipsPerPixel; }

float QtWindow::Top() const { return static_cast<float>(Position().y()) * kTwipsPerPixel; }

bool QtWindow::SetPicture(const std::string& path) {
    QString file = QString::fromStdString(path);
    if (!QFileInfo(file).isFile()) return false;
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    QSize size = reader.size();
    if (!size.isValid() || static_cast<qint64>(size.width()) * size.height() > kMaxPicturePixels) return false;
    QImage image = reader.read();
    if (image.isNull()) return false;
    // Only the part that falls inside the window is ever drawn.
    QSize kept = image.size().boundedTo(surface_->size().expandedTo(QSize(1, 1)));
    picture_ = image.copy(QRect(QPoint(0, 0), kept)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    InvalidateAll();
    return true;
}

void QtWindow::PopupMenu(Menu& menu) { static_cast<QtMenu&>(menu).Popup(toolkit_.Lock()); }

Label& QtWindow::AddLabel(int index, const LabelStyle& style) {
    labels_.push_back(std::make_unique<QtLabel>(*this, index, style));
    return *labels_.back();
}

Shape& QtWindow::AddShape(int, const ShapeStyle& style) {
    shapes_.push_back(std::make_unique<QtShape>(*this, style));
    return *shapes_.back();
}

Button& QtWindow::AddButton(const ButtonStyle& style) {
    buttons_.push_back(std::make_unique<QtButton>(*surface_, style));
    ChoosePainting();
    return *buttons_.back();
}

Timer& QtWindow::AddTimer(int intervalMilliseconds) {
    // Under X the ticks run on a clock thread of their own; elsewhere (the
    // offscreen platform) on the toolkit's timer, as any other event.
    if (toolkit_.XcbConnection()) {
        timers_.push_back(std::make_unique<ClockTimer>(
            intervalMilliseconds, toolkit_.Lock(), [this] { return loaded_; }, [this] { PresentTick(); }));
    } else {
        timers_.push_back(std::make_unique<QtTimer>(intervalMilliseconds));
    }
    return *timers_.back();
}

FileList& QtWindow::AddFileList(const std::string& patterns) {
    fileLists_.push_back(std::make_unique<MatchingFileList>(patterns, ListMatchingFiles));
    return *fileLists_.back();
}

Menu& QtWindow::AddMenu(std::string_view caption) {
    menus_.push_back(std::make_unique<QtMenu>(caption));
    return *menus_.back();
}

void QtWindow::StopTimers() {
    for (auto& timer : timers_) {
        if (auto* clock = dynamic_cast<ClockTimer*>(timer.get())) clock->Stop();
        else static_cast<QtTimer&>(*timer).Stop();
    }
}

void QtWindow::HideForEnd() {
    visible_ = false;
    surface_->hide();
}

void QtWindow::BeginMove(QPoint globalPointer) {
    moveState_ = MoveState::Armed;
    moveStart_ = globalPointer;
    moveOffset_ = globalPointer - surface_->pos();
}

void QtWindow::PaintContents(QPainter& painter, const QRegion& clip, const QtLabel* without) {
    const QColor background = ToQColor(style_.backColor);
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
