#include "platform/linux/session_signals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace kalupa {
namespace {

// The handler's end [0] and the event loop's end [1]; the handler sees only
// this, never an object.
int signalSockets[2] = {-1, -1};

void OnSessionSignal(int) {
    char byte = 1;
    ssize_t written = ::write(signalSockets[0], &byte, 1);
    (void)written;
}

}  // namespace

SessionSignals::SessionSignals() {
    if (signalSockets[0] >= 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0) return;
    struct sigaction action {};
    action.sa_handler = OnSessionSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) sigaction(signal, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

// The handlers stay: a signal after this writes to a socket nobody reads,
// which does no harm, and the pair goes with the process.
SessionSignals::~SessionSignals() = default;

int SessionSignals::Descriptor() const { return signalSockets[1]; }

void SessionSignals::Take() {
    char byte;
    ssize_t received = ::read(signalSockets[1], &byte, 1);
    (void)received;
}

}  // namespace kalupa
