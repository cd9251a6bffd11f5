#pragma once

#include "platform/qt/window_controls.h"

struct xcb_connection_t;

namespace kalupa {

class HandlerLock;
class QtWindow;

// What a window asks of the toolkit that makes it. The toolkit knows its
// windows; a window knows the toolkit only as this.
class WindowHost {
public:
    // The display connection, or null on a platform without X.
    virtual xcb_connection_t* XcbConnection() const = 0;
    // The connection windows write their pixels on; null without X.
    virtual xcb_connection_t* FrameConnection() const = 0;
    // Whether one of the program's windows has the keyboard.
    virtual bool HasKeyboard() const = 0;
    // Keeps the ticks of clock timers apart from the event handlers.
    virtual HandlerLock& Lock() = 0;
    // What the passing windows left of the program's memory is given back a moment later.
    virtual void ReleaseUnusedMemorySoon() = 0;
    virtual void Register(QtWindow* window, WindowControls controls) = 0;
    virtual void Unregister(QtWindow* window) = 0;
    // The program ends once no window of it is loaded.
    virtual void EndIfNoWindowIsLoaded() = 0;

protected:
    ~WindowHost() = default;
};

}  // namespace kalupa
