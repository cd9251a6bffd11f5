#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

class QDBusMessage;

namespace kalupa::testing {

// One method call a stand-in received, with its arguments as
// the bus carried them (a uint stays a uint, a bool a bool).
struct MockCall {
    QString method;
    QVariantList arguments;
};
bool operator==(const MockCall& left, const MockCall& right);
void PrintTo(const MockCall& call, std::ostream* out);

// A bus of our own (dbus-daemon in a temporary folder), a connection of the
// test's to it, and python3-dbusmock stand-ins for the services a test
// talks to. The daemon and the stand-ins are killed when this goes, and by
// the kernel if the test process dies first.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Where the bus listens, known before it is started.
    QString Address() const;
    // The test's own connection, once the bus is started.
    QDBusConnection& Control() { return control_; }

    ::testing::AssertionResult Start();
    void Stop();

    // Starts python3 -m dbusmock with arguments (a template, or a name, path
    // and interface) on this bus, as both the session and the system bus, and
    // waits until it owns service. process is the stand-in's; name names its logs.
    ::testing::AssertionResult StartMock(QProcess& process, const QStringList& arguments, const QString& service,
                                         const QString& name);
    // Calls method of dbusmock's control interface on the stand-in that owns service.
    ::testing::AssertionResult AskMock(const QString& service, const QString& path, const QString& method,
                                       const QVariantList& arguments, QDBusMessage* reply = nullptr);
    // The calls made so far on the stand-in's object at path; a failed query
    // fails the test.
    std::vector<MockCall> Calls(const QString& service, const QString& path);
    // Forgets the calls made so far on the object at path, the stand-in's own
    // set-up calls among them.
    ::testing::AssertionResult ClearCalls(const QString& service, const QString& path);
    // A stand-in's standard error, or the daemon's ("bus").
    QString Errors(const QString& name) const;

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString controlName_;
    QDBusConnection control_{QString()};
};

}  // namespace kalupa::testing
