// A session client that reports every save as failed, so that a session
// manager offers to cancel the end of the session. It joins the session that
// $SESSION_MANAGER names, writes "joined" to standard output once it has,
// "save" for each save asked of it and "die" at the end of the session,
// and ends then.

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool ended = false;

void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void SaveYourself(SmcConn connection, SmPointer, int, Bool, int, Bool) {
    Say("save");
    SmcSaveYourselfDone(connection, False);
}

void Die(SmcConn, SmPointer) {
    Say("die");
    ended = true;
}

void SaveComplete(SmcConn, SmPointer) {}

void ShutdownCancelled(SmcConn, SmPointer) {}

}  // namespace

int main() {
    SmcCallbacks callbacks{};
    callbacks.save_yourself.callback = SaveYourself;
    callbacks.die.callback = Die;
    callbacks.save_complete.callback = SaveComplete;
    callbacks.shutdown_cancelled.callback = ShutdownCancelled;
    char* clientId = nullptr;
    char error[256] = "";
    SmcConn connection = SmcOpenConnection(
        nullptr, nullptr, SmProtoMajor, SmProtoMinor,
        SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask | SmcShutdownCancelledProcMask,
        &callbacks, nullptr, &clientId, sizeof error, error);
    if (!connection) {
        std::fprintf(stderr, "cannot join the session: %s\n", error);
        return 1;
    }
    std::free(clientId);
    // The session manager shows a client by these.
    char program[] = "refusing_session_client";
    SmPropValue programValue{static_cast<int>(sizeof program - 1), program};
    SmProp programProperty{const_cast<char*>(SmProgram), const_cast<char*>(SmARRAY8), 1, &programValue};
    SmProp restartProperty{const_cast<char*>(SmRestartCommand), const_cast<char*>(SmLISTofARRAY8), 1, &programValue};
    SmProp cloneProperty{const_cast<char*>(SmCloneCommand), const_cast<char*>(SmLISTofARRAY8), 1, &programValue};
    char user[] = "user";
    SmPropValue userValue{static_cast<int>(sizeof user - 1), user};
    SmProp userProperty{const_cast<char*>(SmUserID), const_cast<char*>(SmARRAY8), 1, &userValue};
    SmProp* properties[] = {&programProperty, &restartProperty, &cloneProperty, &userProperty};
    SmcSetProperties(connection, 4, properties);
    Say("joined");
    IceConn ice = SmcGetIceConnection(connection);
    pollfd socket{IceConnectionNumber(ice), POLLIN, 0};
    while (!ended) {
        if (poll(&socket, 1, -1) < 0) continue;
        if (IceProcessMessages(ice, nullptr, nullptr) == IceProcessMessagesIOError) return 1;
    }
    SmcCloseConnection(connection, 0, nullptr);
    return 0;
}
