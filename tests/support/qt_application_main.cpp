#include <QCoreApplication>

#include <gtest/gtest.h>

#include "tests/support/private_home.h"

// The D-Bus peers' calls wait in Qt's event loop, and Qt's D-Bus needs an
// application object, so the tests run inside one.
int main(int argc, char** argv) {
    // (No test reaches the machine's own buses: test_environment.cpp.)
    kalupa::testing::PrivateHome home;
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
