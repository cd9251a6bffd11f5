#pragma once

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QSocketNotifier>
#include <map>
#include <memory>
#include <vector>

#include "platform/linux/instance_lock.h"
#include "platform/linux/session_signals.h"
#include "platform/qt/handler_lock.h"
#include "platform/qt/window_controls.h"
#include "platform/qt/window_host.h"
#include "platform/toolkit/window_registry.h"
#include "platform/window_toolkit.h"

struct xcb_connection_t;

namespace kalupa {

class QtWindow;

// WindowToolkit on Qt 6 Widgets. It owns the application object, so it is
// made once, first thing in main. The session's end (SIGTERM, SIGHUP, SIGINT,
// the session manager, the display connection breaking) unloads the open
// windows, raising their Unload events, before the program ends; a session
// manager's save without an end raises their OnSessionSave.
class QtToolkit final : public WindowToolkit, public WindowHost {
public:
    QtToolkit(int& argc, char** argv, ProgramFacts facts);
    ~QtToolkit() override;

    std::unique_ptr<Window> CreateWindow(const WindowStyle& style) override;
    int MsgBox(std::string_view text, int style, std::string_view title) override;
    // One line on standard error: the program's messages of this kind go there,
    // and a box would stand in the way of the end of the session it is saved for.
    void TellNotSaved(UnsavedSetting what, const std::string& settingsPath) override;
    std::string AppPath() override;
    bool PrevInstance() override;
    std::vector<MonitorArea> Monitors() override;
    std::string Dir(const std::string& path) override;
    void End() override;

    // Whether the toolkit draws through an X server: Qt's xcb platform, which
    // it takes unless QT_QPA_PLATFORM names another than Wayland's, in any
    // case (the tests draw offscreen). Where QT_QPA_PLATFORM names a platform
    // that Qt cannot start here, the toolkit says so in one line as it is
    // made and ends the program with status 1, as main does without a display.
    static bool DrawsOnX();

    // Runs the event loop until End; 0 at once when End came first.
    int Run();
    bool Ended() const { return windows_.Ended(); }
    // The display connection, or null on a platform without X.
    xcb_connection_t* XcbConnection() const override;
    // Windows write their pixels on this connection to the same X server
    // (the program's own, which also carries the ticks' questions, so that a
    // tick's drawing and questions leave in one write); Qt's by default.
    // Null on a platform without X.
    void WriteFramesOn(xcb_connection_t* connection) { frameConnection_ = connection; }
    xcb_connection_t* FrameConnection() const override;

    // Whether one of the program's windows has the keyboard: the one thing
    // that lets a window of the program take it from another program.
    bool HasKeyboard() const override;

    // Keeps the ticks of clock timers apart from the event handlers.
    HandlerLock& Lock() override { return handlerLock_; }
    // No tick of any window after this returns.
    void StopTimers();
    // What the start or a passing window (a menu, a message box) left of the
    // program's own memory, free, is given back (ReleaseUnusedMemory) a
    // moment later, once the event loop has drawn what was shown and deleted
    // what Qt deletes later.
    void ReleaseUnusedMemorySoon() override;

    void Register(QtWindow* window, WindowControls controls) override;
    void Unregister(QtWindow* window) override;
    // The controls a window handed over, by the handle it gives out; null
    // for a handle of no window of the toolkit.
    const WindowControls* ControlsOf(WindowHandle handle) const;
    void UnloadAll();
    // Raises OnSessionSave of every loaded window.
    void SaveAll();
    void EndIfNoWindowIsLoaded() override;

private:
    void InstallSessionEndHandlers();
    // Tells the windows when the window manager makes another window active.
    void WatchActiveWindow();

    // Made before the application, on the thread that runs it.
    HandlerLock handlerLock_;
    std::unique_ptr<QApplication> application_;
    WindowRegistry<QtWindow> windows_;
    std::map<WindowHandle, WindowControls> controls_;
    std::unique_ptr<InstanceLock> lock_;
    std::unique_ptr<SessionSignals> sessionSignals_;
    std::unique_ptr<QSocketNotifier> signalNotifier_;
    xcb_connection_t* frameConnection_ = nullptr;
    std::unique_ptr<QAbstractNativeEventFilter> activeWindowWatch_;
};

}  // namespace kalupa
