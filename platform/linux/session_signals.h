#pragma once

namespace kalupa {

// SIGTERM, SIGHUP and SIGINT, which end a session's programs, as something an
// event loop can wait for: a signal handler may safely do little more than
// write a byte, so each signal writes one to a socket pair whose other end is
// the descriptor to watch. Also ignores SIGPIPE, so that a write to a display
// server that has just gone fails instead of ending the program before its
// windows are unloaded and the position is saved. One per process.
class SessionSignals {
public:
    // Installs the handlers; Descriptor() is -1 when the socket pair cannot be
    // made, and no handler is installed then.
    SessionSignals();
    ~SessionSignals();
    SessionSignals(const SessionSignals&) = delete;
    SessionSignals& operator=(const SessionSignals&) = delete;

    // Readable once a signal has come.
    int Descriptor() const;
    // Takes one signal's byte from the descriptor.
    void Take();
};

}  // namespace kalupa
