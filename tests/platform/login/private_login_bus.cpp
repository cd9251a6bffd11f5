/*
 * Runs a mock login manager on a private bus and sets it up with calls to the mock itself.
 * AddMethod and AddSession both go through Ask, which addresses kLoginService, so the bus and then
 * the login manager must be started first.
 */
#include "private_login_bus.h"

#include <QDBusMessage>

namespace kalupa::testing {

PrivateLoginBus::PrivateLoginBus() = default;

PrivateLoginBus::~PrivateLoginBus() {
    // This body runs before the members are destroyed, so the mock ends while its bus is still
    // there. kill() does not wait; the wait, five seconds at most, lets the process end before its
    // QProcess goes.
    if (loginManager_.state() != QProcess::NotRunning) {
        loginManager_.kill();
        loginManager_.waitForFinished(5'000);
    }
}

::testing::AssertionResult PrivateLoginBus::StartLoginManager() {
    return bus_.StartMock(loginManager_, {QStringLiteral("--template"), QStringLiteral("logind"),
                                          QStringLiteral("--system")},
                          kLoginService, QStringLiteral("login-manager"));
}

::testing::AssertionResult PrivateLoginBus::Ask(const QString& path, const QString& method,
                                                const QVariantList& arguments, QDBusMessage* reply) {
    return bus_.AskMock(kLoginService, path, method, arguments, reply);
}

::testing::AssertionResult PrivateLoginBus::AddMethod(const QString& path, const QString& interface,
                                                      const QString& name, const QString& inSignature,
                                                      const QString& outSignature, const QString& code) {
    return Ask(path, QStringLiteral("AddMethod"), {interface, name, inSignature, outSignature, code});
}

::testing::AssertionResult PrivateLoginBus::AddSession(const QString& id, uint uid, const QString& userName) {
    // Asked of the manager's object, since the session's own does not exist yet.
    return Ask(kManagerPath, QStringLiteral("AddSession"), {id, QStringLiteral("seat0"), uid, userName, true});
}

}  // namespace kalupa::testing
