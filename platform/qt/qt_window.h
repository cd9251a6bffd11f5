#pragma once

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <optional>
#include <vector>

#include "platform/qt/frame_presenter.h"
#include "platform/qt/qt_label.h"
#include "platform/qt/qt_shape.h"
#include "platform/qt/screen_watch.h"
#include "platform/qt/stoppable_timer.h"
#include "platform/qt/window_host.h"
#include "platform/qt/window_move.h"
#include "platform/qt/window_surface.h"
#include "platform/toolkit/owned_controls.h"
#include "platform/window_toolkit.h"

namespace kalupa {

class QtWindow final : public Window, private SurfaceOwner {
public:
    QtWindow(WindowHost& host, const WindowStyle& style);
    ~QtWindow() override;

    void Show() override;
    void ShowModal(Window& owner) override;
    void Hide() override;
    void Unload() override;
    bool Loaded() const override { return loaded_; }
    bool Visible() const override;
    void SetFocus() override;
    void Move(double left, double top) override;
    void Move(double left, double top, double width, double height) override;
    float Left() const override;
    float Top() const override;
    WindowHandle Handle() override { return reinterpret_cast<WindowHandle>(this); }
    bool SetPicture(const std::string& path) override;
    void PopupMenu(Menu& menu) override;
    Label& AddLabel(int index, const LabelStyle& style) override;
    Shape& AddShape(int index, const ShapeStyle& style) override;
    Button& AddButton(const ButtonStyle& style) override;
    Timer& AddTimer(int intervalMilliseconds) override;
    FileList& AddFileList(const std::string& patterns) override;
    Menu& AddMenu(std::string_view caption) override;

    QWidget& Widget() { return *surface_; }

    // Moves the window with the pointer while the left button stays down: the
    // window manager runs the move once the pointer starts to travel, or the
    // window follows the pointer itself where no window manager takes it.
    // Starting only on travel keeps a click, and a double-click, a click.
    void BeginMove(QPoint globalPointer);
    // No further timer events once the program ends.
    void StopTimers();
    // Takes the window off the screen as the program ends, without an Unload.
    void HideForEnd();

    // The window manager has made another window active: a window kept
    // above the others is shown again above it where it is full screen.
    void FollowActiveWindow();

private:
    // What the surface hands on.
    bool PaintsDirectly() const override { return presenter_.PaintsDirectly(); }
    void Paint(const QRegion& region) override { presenter_.Paint(region); }
    bool HasKeyboard() const override;
    void MouseDown(const MouseEvent& event) override {
        if (OnMouseDown) OnMouseDown(event);
    }
    void DoubleClicked() override {
        if (OnDblClick) OnDblClick();
    }
    void Closed() override;

    // Runs on the user-interface thread: at once there, queued from the clock thread.
    template <typename Action>
    void OnUserInterfaceThread(Action action);
    // The X window behind the surface, once it has one, and the frame's size to match.
    void FollowNativeWindow() override;
    void EnsureCreated();
    // Before each showing: no taskbar button or place in pagers (where the
    // style says so), and nothing for the window manager to do with the
    // window but move and close it.
    void PrepareShowing();
    // Before each showing: the frame brought up to date, so that the window
    // is mapped drawn.
    void DrawBeforeMapping();
    // After each showing, until the window is shown or managed: its map
    // request may have gone to a window manager that lost it while starting,
    // and is then made again, less often the longer it takes.
    void WatchMapping();
    void CheckMapping();
    // The window's top-left in logical pixels of the screen.
    QPoint Position() const;
    // Shows the window without taking the keyboard from another program.
    void ShowWithoutTakingKeyboard();
    // Once the window manager has shown the window after a showing: what
    // it was asked to leave, and the place it was asked for, put back.
    void AfterShown() override;
    // The pointer has come over the window.
    void PointerCameOver() override;
    // A size or a state the window manager or another program forced on
    // the window, undone.
    void UndoForcedSize() override;
    bool KeptAbove() const { return surface_->windowFlags() & Qt::WindowStaysOnTopHint; }

    WindowHost& host_;
    WindowStyle style_;
    bool loaded_ = true;
    // Whether the window is shown, as the program last asked; the clock
    // thread reads it under the handler lock.
    bool visible_ = false;
    int contentWidth_ = 0;
    OwnedControls<QtLabel, QtShape, Button, StoppableTimer, Menu> controls_;
    // The surface hands the left button's presses and travel to it.
    WindowMove move_;
    std::unique_ptr<WindowSurface> surface_;
    // It draws the shapes and labels of the controls above, which outlive it.
    FramePresenter presenter_;
    QPointer<QEventLoop> modalLoop_;
    QTimer mappingCheck_;
    // The active full-screen window of another program that the window
    // belongs to while it is shown above it, and its id; none otherwise.
    std::unique_ptr<QWindow> owner_;
    unsigned ownerId_ = 0;
    // Set at a showing until the window manager has shown the window.
    bool awaitingShown_ = false;
    bool focusWithheld_ = false;
    // Where the window was last put, by the program or by a drag, in
    // logical pixels; a window manager may place a window elsewhere as it
    // shows it (i3 by its frame's width).
    std::optional<QPoint> placeToKeep_;
    ScreenWatch screenWatch_{[this] {
        if (OnDisplayChange) OnDisplayChange();
    }};
};

}  // namespace kalupa
