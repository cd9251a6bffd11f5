#pragma once

#include <string>
#include <vector>
#include <sys/types.h>

namespace kalupa::testing {

// A private Xvfb started by scripts/lib/xvfb: on a display number it picks
// itself, not listening on TCP, killed when the object goes away.
class XvfbServer {
public:
    explicit XvfbServer(const std::vector<std::string>& extraArguments = {});
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // False when Xvfb could not be started or never said it was ready.
    bool IsRunning() const { return process_ > 0 && !display_.empty(); }
    // ":N", for xcb_connect.
    const std::string& Display() const { return display_; }
    // Ends the server now (the destructor does it otherwise).
    void Stop();

private:
    pid_t process_ = -1;
    std::string display_;
};

}  // namespace kalupa::testing
