#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/program_facts.h"
#include "gauge/form1.h"
#include "platform/compositor/compositor_pointer.h"
#include "platform/linux/linux_display.h"
#include "platform/linux/linux_resources.h"
#include "platform/linux/linux_session.h"
#include "platform/login/dbus_login_manager.h"
#include "platform/profile/profile_file.h"
#include "platform/qt/qt_display_on_qt.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/qt/qt_window_calls.h"
#include "platform/x11/x_connection.h"
#include "platform/x11/x_display.h"

namespace {

void SayThereIsNoDisplay(const kalupa::XConnection& connection) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fputs("kalupa: no display to open (DISPLAY is not set): is an X server (or XWayland) running?\n",
                   stderr);
    } else if (!connection.Refusal().empty()) {
        std::fprintf(stderr, "kalupa: the display \"%s\" refused the connection: %s\n", display,
                     connection.Refusal().c_str());
    } else {
        std::fprintf(stderr, "kalupa: cannot open the display \"%s\": is an X server (or XWayland) running?\n",
                     display);
    }
}

}  // namespace

// The implementations of the two platform interfaces are chosen here, once.
int main(int argc, char** argv) {
    if (auto status = kalupa::AnswerCommandLine(argc, argv)) return *status;
    // The gauge asks the X server for its figures on a connection of its own;
    // without an X server the toolkit answers for the pointer and the screen.
    // It is opened first: where the toolkit needs the X server and there is
    // none, the program says so and ends, where the toolkit would abort.
    kalupa::XConnection xConnection;
    if (!xConnection.get() && kalupa::QtToolkit::DrawsOnX()) {
        SayThereIsNoDisplay(xConnection);
        return 1;
    }
    kalupa::QtToolkit toolkit(argc, argv, kalupa::FactsOfThisBuild());
    toolkit.WriteFramesOn(xConnection.get());
    kalupa::LinuxResources resources(xConnection.get());
    kalupa::ProfileFiles profiles;
    // Under Wayland the compositor tells where the pointer is over its own windows.
    kalupa::CompositorPointer compositorPointer(xConnection.RootWidth(), xConnection.RootHeight());
    // Who answers for the pointer and the screen is chosen here, once, so
    // that no tick asks again. The toolkit owns the windows, so it answers
    // the window calls of either.
    kalupa::XDisplay xDisplay(xConnection);
    kalupa::QtWindowCalls windowCalls(toolkit);
    std::unique_ptr<kalupa::DisplayServices> display;
    if (xDisplay.Available()) {
        display = std::make_unique<kalupa::LinuxDisplay>(xDisplay, compositorPointer, windowCalls);
    } else {
        display = std::make_unique<kalupa::QtDisplayOnQt>(compositorPointer, windowCalls);
    }
    kalupa::DBusLoginManager loginManager;
    kalupa::LinuxSession session(loginManager);

    kalupa::Form1 gauge({resources, profiles, *display, session}, toolkit);
    gauge.Load();
    if (toolkit.Ended()) return 0;
    if (auto blind = compositorPointer.Start()) std::fprintf(stderr, "kalupa: %s\n", blind->c_str());
    gauge.Show();
    return toolkit.Run();
}
