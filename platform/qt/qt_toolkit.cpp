#include "platform/qt/qt_toolkit.h"

#include <QMessageBox>
#include <QEvent>
#include <xcb/xcb.h>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <functional>
#include <cstdint>
#include <vector>

#include "platform/linux/folder_file_list.h"
#include "platform/linux/resident_memory.h"
#include "platform/qt/handler_lock_application.h"
#include "platform/qt/qt_window.h"
#include "platform/toolkit/monitor_twips.h"
#include "platform/x11/input_focus.h"
#include "platform/x11/taskbar_states.h"
#include "platform/x11/window_functions.h"
#include "platform/x11/window_manager.h"
#include "platform/x11/x_connection.h"

namespace kalupa {
namespace {

QtToolkit* liveToolkit = nullptr;

// Long enough for the event loop to have drawn the windows just shown and
// deleted what closed ones left to be deleted later.
constexpr int kReleaseDelayMilliseconds = 500;

// Qt ends the process with exit() when the display connection breaks; the
// windows are unloaded on the way out so that the position is kept.
void UnloadOnExit() {
    if (!liveToolkit || liveToolkit->Ended()) return;
    liveToolkit->StopTimers();
    liveToolkit->Lock().Hold();
    liveToolkit->UnloadAll();
}

// Qt's warnings at the start about what the gauge sees to itself, left out:
// without XDG_RUNTIME_DIR (a root shell, a container) Qt makes a runtime
// folder of its own, where the gauge keeps nothing; and Qt 6.8 says that it
// sets a locale whose character set is not UTF-8 (also the C locale of a
// system with no locale) aside for C.UTF-8, which the gauge undoes
// (KeepTheUsersCharacterSet).
QtMessageHandler qtMessageHandler = nullptr;

// While Qt starts a platform that QT_QPA_PLATFORM names other than X's, what
// it says is held back: where it cannot start it (no plugin of that name, or
// one that finds nothing to draw on, such as eglfs without a DRM device), it
// says so in many lines and aborts; the gauge says so in one line instead and
// ends with status 1, as where there is no display. Where it starts, what it
// said is passed on as it was. X's own platform keeps Qt's words, which name
// what it lacks (a library of xcb's); main has made sure of the display.
struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};
bool startingThePlatform = false;
std::vector<HeldMessage> heldMessages;

[[noreturn]] void EndForWantOfAPlatform() {
    QByteArray named = qgetenv("QT_QPA_PLATFORM");
    std::fprintf(stderr,
                 "kalupa: no display to open (Qt cannot start QT_QPA_PLATFORM=\"%s\" here): leave it unset to draw "
                 "on the X server (or XWayland)\n",
                 named.constData());
    std::_Exit(1);
}

void LeaveOutHandledWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")) ||
                                 message.startsWith(QLatin1String("Detected locale \""))))
        return;
    if (startingThePlatform) {
        if (type == QtFatalMsg) EndForWantOfAPlatform();
        heldMessages.push_back({type, context.category ? context.category : "", message});
        return;
    }
    qtMessageHandler(type, context, message);
}

void PassOnHeldMessages() {
    startingThePlatform = false;
    for (const HeldMessage& held : heldMessages) {
        QMessageLogContext context(nullptr, 0, nullptr, held.category.c_str());
        qtMessageHandler(held.type, context, held.text);
    }
    heldMessages.clear();
}

// The first platform of QT_QPA_PLATFORM: a list of platforms to try in turn
// ("xcb;offscreen") starts with it; options follow a platform's name after ":".
// Qt takes a platform's name in any case ("XCB"), and so does the gauge.
std::string FirstPlatform() {
    std::string platform = qgetenv("QT_QPA_PLATFORM").toLower().toStdString();
    return platform.substr(0, platform.find_first_of(";:"));
}

// "wayland", "wayland-egl" and the other Wayland platforms of Qt.
bool IsWaylandPlatform(const std::string& platform) { return platform.starts_with("wayland"); }

void PrepareEnvironment() {
    if (!qtMessageHandler) qtMessageHandler = qInstallMessageHandler(LeaveOutHandledWarnings);
    // Keeping a window above the others and reading the pointer anywhere on
    // the screen exist only under X, so a Wayland session runs us through
    // XWayland, also where the session asks every program for Wayland (as sway
    // users often do), which would otherwise end the gauge at start.
    if ((qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) ||
        IsWaylandPlatform(FirstPlatform())) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    // The plain event dispatcher wakes less than the GLib one for the same
    // 10 ms timer; nothing in the gauge needs GLib's loop.
    if (qEnvironmentVariableIsEmpty("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
}

// The settings file and the colour schemes are in the character set of the
// user's locale, as the user's other programs write them. Qt 6.8 sets a
// locale of any other character set than UTF-8 aside for C.UTF-8 as the
// application starts (Qt 6.4 keeps it); the gauge puts the user's back, so
// that it reads and writes those files alike under every Qt.
class KeepTheUsersCharacterSet {
public:
    KeepTheUsersCharacterSet() {
        const char* chosen = std::setlocale(LC_ALL, "");
        if (const char* characters = std::setlocale(LC_CTYPE, nullptr); chosen && characters) users_ = characters;
    }
    ~KeepTheUsersCharacterSet() {
        if (!users_.empty()) std::setlocale(LC_CTYPE, users_.c_str());
    }
    KeepTheUsersCharacterSet(const KeepTheUsersCharacterSet&) = delete;
    KeepTheUsersCharacterSet& operator=(const KeepTheUsersCharacterSet&) = delete;

private:
    std::string users_;
};

QMessageBox::Icon IconOf(int style) {
    switch (style & 0xF0) {
        case 16: return QMessageBox::Critical;
        case 32: return QMessageBox::Question;
        case 48: return QMessageBox::Warning;
        case 64: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

// Root-window property changes of _NET_ACTIVE_WINDOW, handed on.
class ActiveWindowWatch final : public QAbstractNativeEventFilter {
public:
    ActiveWindowWatch(unsigned root, unsigned activeWindow, unsigned state)
        : root_(root), activeWindow_(activeWindow), state_(state) {}
    void OnChange(std::function<void()> changed) { changed_ = std::move(changed); }
    void Changed() const { changed_(); }
    // The window whose state changes are heard.
    void Watch(unsigned window) { watched_ = window; }
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
        auto* property = static_cast<xcb_property_notify_event_t*>(message);
        // Handled once Qt is done with the event; the handlers may show
        // windows. The active window's state is heard too: a window made
        // full screen while it is active.
        if ((property->window == root_ && property->atom == activeWindow_) ||
            (property->window == watched_ && property->atom == state_))
            QMetaObject::invokeMethod(QCoreApplication::instance(), changed_, Qt::QueuedConnection);
        return false;
    }

private:
    unsigned root_;
    unsigned activeWindow_;
    unsigned state_;
    unsigned watched_ = 0;
    std::function<void()> changed_;
};

// A message box is minimised, maximised or resized by no one: without a
// taskbar button of the program's a minimised one could not be found again,
// and it holds every edge and click of the gauge while it is open.
class KeepMessageBoxAsItIs final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::WindowStateChange && box->windowState() != Qt::WindowNoState) {
            const bool minimised = box->windowState() & Qt::WindowMinimized;
            QMetaObject::invokeMethod(
                box,
                [box, minimised] {
                    box->setWindowState(Qt::WindowNoState);
                    // Shown again, it is made active again (fvwm gives a
                    // window it shows again at a map no keyboard).
                    if (xcb_connection_t* connection = liveToolkit ? liveToolkit->XcbConnection() : nullptr;
                        minimised && connection)
                        AskToActivate(connection, static_cast<unsigned>(box->winId()), XCB_CURRENT_TIME);
                },
                Qt::QueuedConnection);
        }
        // Its size is the one it is shown at.
        if (event->type() == QEvent::Show) box->setFixedSize(box->size());
        if (event->type() == QEvent::Resize && box->minimumSize() == box->maximumSize() &&
            box->size() != box->minimumSize())
            QMetaObject::invokeMethod(
                box,
                [box] {
                    // A maximised box is given back its state first (Qt 6.8 hears the
                    // new size before the state): a resize would clear the state on
                    // the toolkit's side alone, and the window manager's would stay.
                    if (!(box->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
                        box->resize(box->minimumSize());
                },
                Qt::QueuedConnection);
        return false;
    }
};

}  // namespace

bool QtToolkit::DrawsOnX() {
    // A Wayland platform is replaced by XWayland's at start.
    std::string platform = FirstPlatform();
    return platform.empty() || platform == "xcb" || IsWaylandPlatform(platform);
}

QtToolkit::QtToolkit(int& argc, char** argv, ProgramFacts facts) : WindowToolkit(std::move(facts)) {
    PrepareEnvironment();
    QApplication::setApplicationName(QStringLiteral("kalupa"));
    QApplication::setApplicationVersion(QString::fromStdString(VersionText()));
    {
        KeepTheUsersCharacterSet keep;
        startingThePlatform = !DrawsOnX();
        application_ = std::make_unique<HandlerLockApplication>(argc, argv, handlerLock_);
        // A platform with no screen (linuxfb without a framebuffer) aborts at
        // the first window.
        if (startingThePlatform && QGuiApplication::screens().isEmpty()) EndForWantOfAPlatform();
        PassOnHeldMessages();
    }
    // Windows are ended by the program itself, never by the last one closing.
    QApplication::setQuitOnLastWindowClosed(false);
    liveToolkit = this;
    InstallSessionEndHandlers();
    WatchActiveWindow();
}

void QtToolkit::WatchActiveWindow() {
    xcb_connection_t* connection = XcbConnection();
    if (!connection) return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    if (!screens.rem) return;
    const xcb_window_t root = screens.data->root;
    // Qt hears the root window's property changes already; the mask is
    // kept as it is, with them in it.
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root), nullptr);
    if (attributes && !(attributes->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE)) {
        const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    }
    std::free(attributes);
    const unsigned activeWindow = InternAtom(connection, "_NET_ACTIVE_WINDOW");
    auto watch = std::make_unique<ActiveWindowWatch>(root, activeWindow, InternAtom(connection, "_NET_WM_STATE"));
    ActiveWindowWatch* watching = watch.get();
    watching->OnChange([this, watching, root] {
        if (Ended()) return;
        xcb_connection_t* x = XcbConnection();
        // The active window's own property changes come to this connection
        // too; what others asked of that window stays as it was.
        const unsigned active = ActiveWindow(x, root);
        const QWindowList own = QGuiApplication::allWindows();
        // Qt's own windows keep the event mask Qt gave them.
        if (active != 0 && std::none_of(own.begin(), own.end(), [active](QWindow* window) {
                return window->handle() && window->winId() == active;
            })) {
            const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(x, active, XCB_CW_EVENT_MASK, &mask);
            xcb_flush(x);
        }
        watching->Watch(active);
        for (QtWindow* window : std::vector<QtWindow*>(windows_.Windows())) window->FollowActiveWindow();
    });
    activeWindowWatch_ = std::move(watch);
    application_->installNativeEventFilter(activeWindowWatch_.get());
    // The window already active is heard from the start.
    watching->Changed();
}

QtToolkit::~QtToolkit() {
    liveToolkit = nullptr;
    if (activeWindowWatch_) application_->removeNativeEventFilter(activeWindowWatch_.get());
    signalNotifier_.reset();
    application_.reset();
}

void QtToolkit::InstallSessionEndHandlers() {
    if (!sessionSignals_) {
        sessionSignals_ = std::make_unique<SessionSignals>();
        if (sessionSignals_->Descriptor() >= 0) {
            signalNotifier_ = std::make_unique<QSocketNotifier>(sessionSignals_->Descriptor(), QSocketNotifier::Read);
            QObject::connect(signalNotifier_.get(), &QSocketNotifier::activated, [this] {
                sessionSignals_->Take();
                UnloadAll();
                End();
            });
        }
    }
    // The session manager asks for a save at every checkpoint and before it
    // ends the session, which may yet be cancelled: the windows keep what
    // they would keep on unloading and the program runs on. The real end
    // comes afterwards, as the application's quit.
    QObject::connect(application_.get(), &QGuiApplication::commitDataRequest, [this](QSessionManager&) {
        handlerLock_.Hold();
        SaveAll();
    });
    // After End no window hears anything more; Qt 6.8 also quits an
    // application that End left before its event loop ever ran.
    QObject::connect(application_.get(), &QCoreApplication::aboutToQuit, [this] {
        if (Ended()) return;
        handlerLock_.Hold();
        UnloadAll();
    });
    static bool exitHookInstalled = false;
    if (!exitHookInstalled) {
        std::atexit(UnloadOnExit);
        exitHookInstalled = true;
    }
}

std::unique_ptr<Window> QtToolkit::CreateWindow(const WindowStyle& style) {
    return std::make_unique<QtWindow>(*this, style);
}

void QtToolkit::TellNotSaved(UnsavedSetting what, const std::string& settingsPath) {
    std::fprintf(stderr, "kalupa: %s was not saved: cannot write %s\n",
                 what == UnsavedSetting::Position ? "the position" : "the skin", settingsPath.c_str());
}

int QtToolkit::MsgBox(std::string_view text, int style, std::string_view title) {
    QMessageBox box(IconOf(style), QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())),
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    struct Answer {
        QMessageBox::StandardButton button;
        int value;
    };
    std::vector<Answer> answers;
    switch (style & 0xF) {
        case 1: answers = {{QMessageBox::Ok, 1}, {QMessageBox::Cancel, 2}}; break;
        case 2: answers = {{QMessageBox::Abort, 3}, {QMessageBox::Retry, 4}, {QMessageBox::Ignore, 5}}; break;
        case 3: answers = {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}, {QMessageBox::Cancel, 2}}; break;
        case 4: answers = {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}}; break;
        case 5: answers = {{QMessageBox::Retry, 4}, {QMessageBox::Cancel, 2}}; break;
        default: answers = {{QMessageBox::Ok, 1}}; break;
    }
    QMessageBox::StandardButtons buttons;
    for (const auto& answer : answers) buttons |= answer.button;
    box.setStandardButtons(buttons);
    KeepMessageBoxAsItIs keep;
    box.installEventFilter(&keep);
    if (xcb_connection_t* connection = XcbConnection()) {
        const auto window = static_cast<unsigned>(box.winId());
        SetWindowTypes(connection, window, WindowTypesFor(WindowManagerName(connection), true));
        AllowMoveAndCloseOnly(connection, window);
    }
    box.exec();
    handlerLock_.Hold();
    QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    for (const auto& answer : answers)
        if (answer.button == pressed) return answer.value;
    // Closed without a button: the last (the "no") answer.
    return answers.back().value;
}

std::string QtToolkit::AppPath() { return QApplication::applicationDirPath().toStdString(); }

bool QtToolkit::PrevInstance() {
    if (!lock_) lock_ = std::make_unique<InstanceLock>(AppPath());
    return lock_->HeldElsewhere();
}

std::vector<MonitorArea> QtToolkit::Monitors() {
    // Qt's screens are RandR's monitors, in the logical pixels windows are moved in.
    std::vector<MonitorArea> monitors;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        monitors.push_back(MonitorInTwips({area.x(), area.y(), area.width(), area.height()},
                                          screen == QGuiApplication::primaryScreen(), 1.0));
    }
    return monitors;
}

std::string QtToolkit::Dir(const std::string& path) { return OrdinaryFileName(path); }

void QtToolkit::End() {
    if (!windows_.MarkEnded()) return;
    StopTimers();
    for (QtWindow* window : windows_.Windows()) window->HideForEnd();
    QCoreApplication::exit(0);
}

void QtToolkit::StopTimers() {
    for (QtWindow* window : windows_.Windows()) window->StopTimers();
}

void QtToolkit::ReleaseUnusedMemorySoon() {
    QTimer::singleShot(kReleaseDelayMilliseconds, [] { ReleaseUnusedMemory(); });
}

int QtToolkit::Run() {
    if (Ended()) return 0;
    // The start leaves free heap and a deep stack behind that nothing needs again.
    ReleaseUnusedMemorySoon();
    int result = QApplication::exec();
    handlerLock_.Hold();
    StopTimers();
    return result;
}

xcb_connection_t* QtToolkit::XcbConnection() const {
    auto* x11 = application_->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_connection_t* QtToolkit::FrameConnection() const {
    xcb_connection_t* toolkit = XcbConnection();
    if (!toolkit) return nullptr;
    return frameConnection_ ? frameConnection_ : toolkit;
}

bool QtToolkit::HasKeyboard() const {
    xcb_connection_t* connection = XcbConnection();
    if (!connection) return QGuiApplication::focusWindow() != nullptr;
    // The X server's word, not Qt's: Qt learns late that the focus has gone.
    const unsigned focus = InputFocus(connection);
    if (focus == 0) return false;
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [focus](QWindow* window) { return window->handle() && window->winId() == focus; });
}

void QtToolkit::Register(QtWindow* window, WindowControls controls) {
    windows_.Register(window);
    controls_[window->Handle()] = std::move(controls);
}

void QtToolkit::Unregister(QtWindow* window) {
    windows_.Unregister(window);
    controls_.erase(window->Handle());
}

const WindowControls* QtToolkit::ControlsOf(WindowHandle handle) const {
    auto found = controls_.find(handle);
    return found == controls_.end() ? nullptr : &found->second;
}

void QtToolkit::EndIfNoWindowIsLoaded() {
    if (!windows_.AnyLoaded()) End();
}

void QtToolkit::SaveAll() { windows_.SaveAll(); }

void QtToolkit::UnloadAll() { windows_.UnloadAll(); }

}  // namespace kalupa
