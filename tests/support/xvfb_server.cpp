#include "tests/support/xvfb_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace kalupa::testing {

XvfbServer::XvfbServer(const std::vector<std::string>& extraArguments) {
    int readyPipe[2];
    if (::pipe2(readyPipe, O_CLOEXEC) != 0) return;

    // Everything exec needs is built before fork: only async-signal-safe
    // calls may run in the child.
    const std::string readyFd = std::to_string(readyPipe[1]);
    // The X server the scripts and the end-to-end tests start, started the same way.
    std::vector<std::string> arguments{KALUPA_XVFB_SCRIPT, readyFd, "640x480x24"};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    process_ = ::fork();
    if (process_ == 0) {
        ::fcntl(readyPipe[1], F_SETFD, 0);
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
        }
        ::execv(KALUPA_XVFB_SCRIPT, argv.data());
        ::_exit(127);
    }
    ::close(readyPipe[1]);
    if (process_ < 0) {
        ::close(readyPipe[0]);
        return;
    }

    // Xvfb writes the display number and a newline once it accepts
    // connections; end of file means it died first.
    std::string number;
    char character;
    while (true) {
        const ssize_t length = ::read(readyPipe[0], &character, 1);
        if (length < 0 && errno == EINTR) continue;
        if (length <= 0 || character == '\n') break;
        number.push_back(character);
    }
    ::close(readyPipe[0]);
    if (!number.empty()) display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
    Stop();
}

void XvfbServer::Stop() {
    if (process_ <= 0) return;
    ::kill(process_, SIGTERM);
    int status = 0;
    while (::waitpid(process_, &status, 0) < 0 && errno == EINTR) {
    }
    process_ = -1;
}

}  // namespace kalupa::testing
