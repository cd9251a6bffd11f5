#include "platform/linux/session_signals.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>

namespace kalupa {
namespace {

bool Readable(int descriptor, int waitMilliseconds) {
    pollfd watched{descriptor, POLLIN, 0};
    return ::poll(&watched, 1, waitMilliseconds) == 1 && (watched.revents & POLLIN);
}

TEST(SessionSignals, EachSignalThatEndsASessionBecomesOneByteToRead) {
    SessionSignals signals;
    ASSERT_GE(signals.Descriptor(), 0);
    EXPECT_FALSE(Readable(signals.Descriptor(), 0));
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        std::raise(signal);  // the process goes on: the handler only writes
        EXPECT_TRUE(Readable(signals.Descriptor(), 1000)) << signal;
        signals.Take();
        EXPECT_FALSE(Readable(signals.Descriptor(), 0)) << "one byte for signal " << signal;
    }
    // A write to a peer that has gone fails instead of ending the program.
    struct sigaction pipe {};
    sigaction(SIGPIPE, nullptr, &pipe);
    EXPECT_EQ(pipe.sa_handler, SIG_IGN);
}

}  // namespace
}  // namespace kalupa
