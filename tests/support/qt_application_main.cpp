#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/private_home.h"

// The D-Bus peers' calls wait in Qt's event loop, and Qt's D-Bus needs an
// application object, so the tests run inside one.
int main(int argc, char** argv) {
    // No test may reach the machine's own system bus: a request sent there
    // by mistake goes to an address where nobody listens.
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/kalupa-tests/system_bus_socket", 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    kalupa::testing::PrivateHome home;
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
