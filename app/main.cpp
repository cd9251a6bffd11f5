#include "gauge/form1.h"
#include "platform/linux/linux_resources.h"
#include "platform/login/dbus_login_manager.h"
#include "platform/login/login_session.h"
#include "platform/profile/profile_file.h"
#include "platform/qt/qt_display.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/x11/x_connection.h"

// The implementations of the two platform interfaces are chosen here, once.
int main(int argc, char** argv) {
    kalupa::QtToolkit toolkit(argc, argv);
    // The gauge asks the X server for its figures on a connection of its own;
    // without an X server the toolkit answers for the pointer and the screen.
    kalupa::XConnection xConnection;
    kalupa::LinuxResources resources(xConnection.get());
    kalupa::ProfileFiles profiles;
    kalupa::QtDisplay display(xConnection);
    kalupa::DBusLoginManager loginManager;
    kalupa::LoginSession session(loginManager);

    kalupa::Form1 gauge({resources, profiles, display, session}, toolkit);
    gauge.Load();
    if (toolkit.Ended()) return 0;
    gauge.window().Show();
    return toolkit.Run();
}
