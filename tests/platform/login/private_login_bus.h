#pragma once

#include <QProcess>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "private_bus.h"

namespace kalupa::testing {

inline const QString kLoginService = QStringLiteral("org.freedesktop.login1");
inline const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
inline const QString kManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
inline const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");

// A bus of our own and, on it, python3-dbusmock's logind template standing in
// for the login manager. Both processes are killed when this goes, and by the
// kernel if the test process dies first.
class PrivateLoginBus {
public:
    PrivateLoginBus();
    ~PrivateLoginBus();
    PrivateLoginBus(const PrivateLoginBus&) = delete;
    PrivateLoginBus& operator=(const PrivateLoginBus&) = delete;

    // Where the bus listens, known before it is started.
    QString Address() const { return bus_.Address(); }

    ::testing::AssertionResult StartBus() { return bus_.Start(); }
    // Starts the stand-in and waits until it owns org.freedesktop.login1.
    ::testing::AssertionResult StartLoginManager();
    void StopBus() { bus_.Stop(); }

    // Makes the stand-in's method behave as code (Python, run by dbusmock)
    // says, adding it if the template lacks it.
    ::testing::AssertionResult AddMethod(const QString& path, const QString& interface, const QString& name,
                                         const QString& inSignature, const QString& outSignature,
                                         const QString& code);
    // Adds session id of user uid on seat0 at /org/freedesktop/login1/session/<id>.
    ::testing::AssertionResult AddSession(const QString& id, uint uid, const QString& userName);
    // The calls made so far on the object at path; a failed query fails the test.
    std::vector<MockCall> Calls(const QString& path) { return bus_.Calls(kLoginService, path); }
    // Forgets the calls made so far on the object at path, the stand-in's own
    // set-up calls among them.
    ::testing::AssertionResult ClearCalls(const QString& path) { return bus_.ClearCalls(kLoginService, path); }

private:
    ::testing::AssertionResult Ask(const QString& path, const QString& method, const QVariantList& arguments,
                                   QDBusMessage* reply = nullptr);

    // The bus outlives the stand-in on it.
    PrivateBus bus_;
    QProcess loginManager_;
};

}  // namespace kalupa::testing
