#include "gauge/form1.h"
#include "platform/linux/linux_services.h"
#include "platform/x11/x_connection.h"
#include "platform/login/dbus_login_manager.h"
#include "platform/qt/qt_display_calls.h"
#include "platform/qt/qt_toolkit.h"

// The implementations of the two platform interfaces are chosen here, once.
int main(int argc, char** argv) {
    kalupa::QtToolkit toolkit(argc, argv);
    // The gauge asks the X server for its figures on a connection of its own;
    // without an X server the toolkit answers for the pointer and the screen.
    kalupa::XConnection xConnection;
    kalupa::QtDisplayCalls display(xConnection);
    kalupa::DBusLoginManager loginManager;
    kalupa::LinuxServices services(xConnection.get(), display, loginManager);

    kalupa::Form1 gauge(services, toolkit);
    gauge.Load();
    if (toolkit.Ended()) return 0;
    gauge.window().Show();
    return toolkit.Run();
}
