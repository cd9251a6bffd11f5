#include "platform/qt/qt_window.h"

#include <QApplication>
#include <QFileInfo>
#include <QBuffer>
#include <QImageReader>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <optional>

#include "platform/linux/folder_file_list.h"
#include "platform/linux/picture_file.h"
#include "platform/file_list/matching_file_list.h"
#include "platform/qt/clock_timer.h"
#include "platform/qt/qt_controls.h"
#include "platform/qt/handler_lock.h"
#include "platform/toolkit/window_twips.h"
#include "platform/x11/map_request.h"
#include "platform/x11/taskbar_states.h"
#include "platform/x11/window_functions.h"
#include "platform/x11/window_manager.h"
#include "platform/x11/x_connection.h"

namespace kalupa {
namespace {

// A window manager answers a map request within a few milliseconds once it
// runs; one that is still starting may take a second or more before it runs.
constexpr int kFirstMappingCheckMilliseconds = 200;
constexpr int kLongestMappingCheckMilliseconds = 1600;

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

// Qt puts each screen at its top-left in device pixels and scales only what
// lies inside it, so a place's logical pixels depend on its screen: a place
// on a second monitor at scale 2 is not half its device pixels.
QPoint LogicalFromDevice(QPoint device, qreal otherwise) {
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect logical = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        if (QRect(logical.topLeft(), logical.size() * ratio).contains(device))
            return logical.topLeft() + (device - logical.topLeft()) / ratio;
    }
    return device / otherwise;
}

QPoint DeviceFromLogical(QPoint logical, qreal otherwise) {
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        if (area.contains(logical)) return area.topLeft() + (logical - area.topLeft()) * screen->devicePixelRatio();
    }
    return logical * otherwise;
}

}  // namespace

QtWindow::QtWindow(WindowHost& host, const WindowStyle& style)
    : host_(host),
      style_(style),
      move_(host.XcbConnection()),
      surface_(std::make_unique<WindowSurface>(static_cast<SurfaceOwner&>(*this), move_, controls_.Labels(),
                                               host.XcbConnection(), FlagsFor(style))),
      presenter_(host.Lock(), host.XcbConnection(), host.FrameConnection(), *surface_, style.backColor,
                 controls_.Shapes(), controls_.Labels()) {
    surface_->setWindowTitle(QString::fromStdString(style.caption));
    QPalette palette = surface_->palette();
    palette.setColor(QPalette::Window, ToQColor(style.backColor));
    surface_->setPalette(palette);
    if (style.clientWidthTwips > 0 && style.clientHeightTwips > 0)
        surface_->setFixedSize(style.clientWidthTwips / kTwipsPerPixel, style.clientHeightTwips / kTwipsPerPixel);
    contentWidth_ = surface_->width();
    host_.Register(this, {surface_.get(), [this](QPoint globalPointer) { BeginMove(globalPointer); }});
    mappingCheck_.setSingleShot(true);
    QObject::connect(&mappingCheck_, &QTimer::timeout, surface_.get(), [this] { CheckMapping(); });
}

QtWindow::~QtWindow() {
    host_.Unregister(this);
    // Controls refer to the surface; they go before it, the timers first.
    controls_.Clear();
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
    xcb_connection_t* connection = host_.XcbConnection();
    if (!connection || surface_->isVisible()) return;
    const auto window = static_cast<unsigned>(surface_->winId());
    if (!style_.showInTaskbar) {
        KeepOffTaskbarAndPager(connection, window);
        SetWindowTypes(connection, window,
                       WindowTypesFor(WindowManagerName(connection), style_.border != BorderStyle::None));
    }
    AllowMoveAndCloseOnly(connection, window);
    awaitingShown_ = true;
    if (!KeptAbove()) return;
    // openbox, fluxbox, icewm, i3, Metacity, Marco and KWin put an active
    // full-screen window above every window kept above the others, and i3
    // hides those; each of them keeps a window above the window it belongs
    // to (WM_TRANSIENT_FOR), full screen or not, and reads that as the
    // window is shown. So while the active window is full screen, the
    // window belongs to it.
    const unsigned fullScreen = ActiveFullScreenWindow(connection, RootOf(connection, window));
    if (fullScreen == ownerId_) return;
    QWindow* handle = surface_->windowHandle();
    handle->setTransientParent(nullptr);
    owner_.reset(fullScreen ? QWindow::fromWinId(fullScreen) : nullptr);
    ownerId_ = owner_ ? fullScreen : 0;
    if (owner_) handle->setTransientParent(owner_.get());
}

void QtWindow::ShowWithoutTakingKeyboard() {
    EnsureCreated();
    const bool showing = !surface_->isVisible();
    PrepareShowing();
    DrawBeforeMapping();
    // Showing the window never takes the keyboard from another program,
    // as on Windows, where a program in the background cannot take the
    // foreground: the window manager is told not to activate it, and as
    // fluxbox and icewm give a window they show the keyboard all the same,
    // the window also takes no keyboard until it is shown.
    const bool keyboard = host_.HasKeyboard();
    surface_->setAttribute(Qt::WA_ShowWithoutActivating, !keyboard);
    if (xcb_connection_t* connection = host_.XcbConnection(); connection && showing && !keyboard) {
        SetAcceptsFocus(connection, static_cast<unsigned>(surface_->winId()), false);
        focusWithheld_ = true;
    }
    surface_->show();
    WatchMapping();
}

void QtWindow::AfterShown() {
    xcb_connection_t* connection = host_.XcbConnection();
    if (!awaitingShown_ || !connection) return;
    awaitingShown_ = false;
    const auto window = static_cast<unsigned>(surface_->winId());
    if (KeptAbove() && Managed(connection, window)) AskToStayAbove(connection, window);
    if (placeToKeep_ && Position() != *placeToKeep_) {
        const QPoint device = DeviceFromLogical(*placeToKeep_, surface_->devicePixelRatioF());
        PlaceWindow(connection, window, device.x(), device.y());
    }
}

void QtWindow::PointerCameOver() {
    // A window manager decides on the keyboard as it shows a window, some
    // (Metacity, Mutter, Marco) a moment after: the window takes it again
    // only once the pointer is over it, so that a click makes it active.
    xcb_connection_t* connection = host_.XcbConnection();
    if (!focusWithheld_ || !connection) return;
    focusWithheld_ = false;
    SetAcceptsFocus(connection, static_cast<unsigned>(surface_->winId()), true);
}

void QtWindow::FollowActiveWindow() {
    xcb_connection_t* connection = host_.XcbConnection();
    if (!connection || !KeptAbove() || !visible_ || !surface_->isVisible() || modalLoop_ ||
        move_.Active() || QApplication::activePopupWidget())
        return;
    const auto window = static_cast<unsigned>(surface_->winId());
    const unsigned fullScreen = ActiveFullScreenWindow(connection, RootOf(connection, window));
    if (fullScreen == 0 || fullScreen == ownerId_) return;
    // The window belongs to the full-screen window only once shown again.
    placeToKeep_ = Position();
    surface_->hide();
    ShowWithoutTakingKeyboard();
}

void QtWindow::UndoForcedSize() {
    if (surface_->minimumSize() != surface_->maximumSize() || surface_->size() == surface_->minimumSize()) return;
    if (surface_->windowState() != Qt::WindowNoState) surface_->setWindowState(Qt::WindowNoState);
    surface_->resize(surface_->minimumSize());
}

void QtWindow::DrawBeforeMapping() {
    // The first drawing loads the fonts. Where the font library has to build
    // its cache first (fonts installed since it last ran, a user who cannot
    // write the system's out-of-date cache) that takes a tenth of a second
    // and more, and a window mapped before it would stand blank meanwhile,
    // its presses and the ticks' looks at the pointer waiting: a drag begun
    // then would lose the pointer's first travel, and an edge touched then
    // would not count. So the window is drawn first and mapped once it can
    // answer at once.
    presenter_.PrepareFrame();
}

void QtWindow::WatchMapping() {
    if (host_.XcbConnection()) mappingCheck_.start(kFirstMappingCheckMilliseconds);
}

void QtWindow::CheckMapping() {
    if (!visible_ || !surface_->isVisible()) return;
    if (!MapAgainIfUnanswered(host_.XcbConnection(), static_cast<unsigned>(surface_->winId()))) return;
    mappingCheck_.start(std::min(mappingCheck_.interval() * 2, kLongestMappingCheckMilliseconds));
}

template <typename Action>
void QtWindow::OnUserInterfaceThread(Action action) {
    if (host_.Lock().OnUserInterfaceThread()) {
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
    surface_->WatchNativeWindow();
    presenter_.FollowNativeWindow();
}

void QtWindow::Show() {
    loaded_ = true;
    visible_ = true;
    OnUserInterfaceThread([this] { ShowWithoutTakingKeyboard(); });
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
    DrawBeforeMapping();
    surface_->show();
    WatchMapping();
    surface_->activateWindow();
    QEventLoop loop;
    modalLoop_ = &loop;
    if (loaded_) loop.exec();
    host_.Lock().Hold();
    modalLoop_ = nullptr;
}

void QtWindow::Hide() {
    visible_ = false;
    OnUserInterfaceThread([this] {
        // Shown again, it goes back to where it is now.
        if (surface_->isVisible() && host_.XcbConnection()) placeToKeep_ = Position();
        surface_->hide();
    });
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
        if (host_.HasKeyboard()) surface_->activateWindow();
    });
}

void QtWindow::Move(double left, double top) {
    // Window positions are 16-bit device pixels on the X wire, and the window
    // is placed in logical pixels.
    const double limit = kLargestWindowPosition / std::max(1.0, surface_->devicePixelRatioF());
    placeToKeep_ = QPoint(WindowPositionPixels(left, 1.0, limit), WindowPositionPixels(top, 1.0, limit));
    surface_->move(*placeToKeep_);
}

void QtWindow::Move(double left, double top, double width, double height) {
    Move(left, top);
    // The size is the program's alone: the window manager is told that the
    // window can be neither smaller nor larger.
    surface_->setFixedSize(WindowSizePixels(width), WindowSizePixels(height));
}

QPoint QtWindow::Position() const {
    // A window manager that frames the window may leave the toolkit's idea of
    // its place behind, so where the X server can tell, it is asked.
    xcb_connection_t* connection = host_.XcbConnection();
    int x = 0;
    int y = 0;
    if (!connection || !surface_->testAttribute(Qt::WA_WState_Created) ||
        !PositionOnRoot(connection, static_cast<unsigned>(surface_->winId()), x, y)) {
        return surface_->pos();
    }
    return LogicalFromDevice(QPoint(x, y), surface_->devicePixelRatioF());
}

float QtWindow::Left() const { return WindowPositionTwips(Position().x(), 1.0); }

float QtWindow::Top() const { return WindowPositionTwips(Position().y(), 1.0); }

bool QtWindow::SetPicture(const std::string& path) {
    // Qt's loaders see only a regular file whose header agrees with it, and
    // only as much of it as a picture of its header's size needs.
    std::optional<PictureBytes> picture = ReadPictureFile(path);
    if (!picture) return false;
    QByteArray bytes = QByteArray::fromRawData(picture->bytes.data(), static_cast<qsizetype>(picture->bytes.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // The size Qt reads must be the one checked, or its pixels are not allocated.
    if (reader.size() != QSize(picture->header.width, picture->header.height)) return false;
    QImage image = reader.read();
    if (image.isNull()) return false;
    // Only the part that falls inside the window is ever drawn.
    QSize kept = image.size().boundedTo(surface_->size().expandedTo(QSize(1, 1)));
    presenter_.SetPicture(
        image.copy(QRect(QPoint(0, 0), kept)).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return true;
}

void QtWindow::PopupMenu(Menu& menu) {
    static_cast<QtMenu&>(menu).Popup(host_.Lock());
    // The menu, and the About box or message box it opened, have gone.
    host_.ReleaseUnusedMemorySoon();
}

Label& QtWindow::AddLabel(int index, const LabelStyle& style) {
    return controls_.AddLabel(std::make_unique<QtLabel>(presenter_, index, style));
}

Shape& QtWindow::AddShape(int, const ShapeStyle& style) {
    return controls_.AddShape(std::make_unique<QtShape>(presenter_, contentWidth_, style));
}

Button& QtWindow::AddButton(const ButtonStyle& style) {
    Button& button = controls_.AddButton(std::make_unique<QtButton>(*surface_, style));
    presenter_.AddChildWidget();
    return button;
}

Timer& QtWindow::AddTimer(int intervalMilliseconds) {
    // Under X the ticks run on a clock thread of their own; elsewhere (the
    // offscreen platform) on the toolkit's timer, as any other event.
    if (host_.XcbConnection()) {
        return controls_.AddTimer(std::make_unique<ClockTimer>(
            intervalMilliseconds, host_.Lock(), [this] { return loaded_; }, [this] { presenter_.PresentTick(visible_); }));
    }
    return controls_.AddTimer(std::make_unique<QtTimer>(intervalMilliseconds, [this] { return loaded_; }));
}

FileList& QtWindow::AddFileList(const std::string& patterns) {
    return controls_.AddFileList(std::make_unique<MatchingFileList>(patterns, ListMatchingFiles));
}

Menu& QtWindow::AddMenu(std::string_view caption) { return controls_.AddMenu(std::make_unique<QtMenu>(caption)); }

void QtWindow::StopTimers() { controls_.StopTimers(); }

void QtWindow::HideForEnd() {
    visible_ = false;
    surface_->hide();
}

void QtWindow::BeginMove(QPoint globalPointer) { move_.Begin(globalPointer, surface_->pos()); }

bool QtWindow::HasKeyboard() const { return host_.HasKeyboard(); }

void QtWindow::Closed() {
    // The program ends with its last window.
    Unload();
    host_.EndIfNoWindowIsLoaded();
}

}  // namespace kalupa
