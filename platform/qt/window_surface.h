#pragma once

#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <vector>

#include "platform/window_toolkit.h"

struct xcb_connection_t;

namespace kalupa {

class QtLabel;
class WindowMove;

// What the surface hands on to the window it shows, and asks of it.
class SurfaceOwner {
public:
    // Whether the window's pixels are written by the program rather than painted by Qt.
    virtual bool PaintsDirectly() const = 0;
    // Shows region of the window's frame.
    virtual void Paint(const QRegion& region) = 0;
    // The surface has a native window now, or another one, or another size or screen.
    virtual void FollowNativeWindow() = 0;
    // A size the window manager or another program forced on the surface, undone.
    virtual void UndoForcedSize() = 0;
    // The pointer has come over the window.
    virtual void PointerCameOver() = 0;
    // The window was exposed, so the window manager has shown it.
    virtual void AfterShown() = 0;
    // Whether one of the program's windows has the keyboard.
    virtual bool HasKeyboard() const = 0;
    // A press or a double-click of the left button on the window, not on a text.
    virtual void MouseDown(const MouseEvent& event) = 0;
    virtual void DoubleClicked() = 0;
    // The close box, or the window manager closing the window.
    virtual void Closed() = 0;

protected:
    ~SurfaceOwner() = default;
};

// The widget behind a toolkit window: it shows the window's frame (the
// background colour, the picture, the bars and the texts, in that order) and
// hands mouse events to the text under the pointer or else to the window,
// and the left button's to the window's move. The connection is null without X.
class WindowSurface final : public QWidget {
public:
    WindowSurface(SurfaceOwner& owner, WindowMove& move, const std::vector<std::unique_ptr<QtLabel>>& labels,
                  xcb_connection_t* connection, Qt::WindowFlags flags);
    // Watches the native window behind the surface, whichever it is now, for exposes.
    void WatchNativeWindow();

    QPaintEngine* paintEngine() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    SurfaceOwner& owner_;
    WindowMove& move_;
    const std::vector<std::unique_ptr<QtLabel>>& labels_;
    xcb_connection_t* connection_;
    QPointer<QWindow> watchedWindow_;
};

}  // namespace kalupa
