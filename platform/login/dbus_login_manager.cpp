#include "platform/login/dbus_login_manager.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QTimer>
#include <QVariant>
#include <QtGlobal>

#include <unistd.h>

#include <atomic>
#include <string_view>

#include "platform/login/login_reply.h"
#include "platform/login/session_id.h"

namespace kalupa {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");

// Long enough for a person to read the authorisation dialog and type a
// password; the session calls need no dialog for one's own session, but the
// policy may still ask.
constexpr int kPowerOffTimeoutMilliseconds = 120'000;
constexpr int kSessionTimeoutMilliseconds = 25'000;
constexpr int kNoReplyGraceMilliseconds = 1'000;

QString NewConnectionName() {
    static std::atomic<unsigned> next{0};
    return QStringLiteral("kalupa-login-%1").arg(next++);
}

}  // namespace

DBusLoginManager::DBusLoginManager() = default;

DBusLoginManager::DBusLoginManager(const QString& busAddress)
    : busAddress_(busAddress), connectionName_(NewConnectionName()) {}

DBusLoginManager::~DBusLoginManager() {
    if (busAddress_) QDBusConnection::disconnectFromBus(connectionName_);
}

QDBusConnection DBusLoginManager::Bus() {
    if (connection_.isConnected()) return connection_;
    if (!busAddress_) {
        connection_ = QDBusConnection::systemBus();
        return connection_;
    }
    // A named connection that failed or lost its bus stays registered under
    // its name, dead; drop it so the next request tries afresh.
    QDBusConnection::disconnectFromBus(connectionName_);
    connection_ = QDBusConnection::connectToBus(*busAddress_, connectionName_);
    return connection_;
}

QDBusMessage DBusLoginManager::Call(QDBusMessage message, int timeoutMilliseconds) {
    QDBusConnection bus = Bus();
    if (!bus.isConnected())
        return QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
                                         QStringLiteral("The bus cannot be reached."));
    // A person is waiting for the answer, so the policy may ask them.
    message.setInteractiveAuthorizationAllowed(true);
    // The event loop runs while the answer is awaited. Qt's own way of doing
    // so (QDBus::BlockWithGui) was seen to wait for ever, with no timeout
    // left to end it, now and then when the answer came quickly; a watcher
    // hears the answer however soon it comes, and a timer of our own ends
    // the wait in any case.
    const QDBusPendingCall pending = bus.asyncCall(message, timeoutMilliseconds);
    if (!pending.isFinished()) {
        QEventLoop loop;
        const QDBusPendingCallWatcher watcher(pending);
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        // The bus library ends the call with NoReply at its timeout; this
        // timer ends the wait should even that never come.
        QTimer::singleShot(timeoutMilliseconds + kNoReplyGraceMilliseconds, &loop, &QEventLoop::quit);
        if (!pending.isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!pending.isFinished())
        return QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
                                         QStringLiteral("The login manager did not answer."));
    return pending.reply();
}

LoginRequestResult DBusLoginManager::LogOff() {
    QDBusMessage lookup =
        QDBusMessage::createMethodCall(kService, kManagerPath, kManagerInterface, QStringLiteral("GetSessionByPID"));
    lookup << static_cast<uint>(::getpid());
    const QDBusMessage found = Call(lookup, kSessionTimeoutMilliseconds);
    if (found.type() != QDBusMessage::ReplyMessage) {
        if (ResultOfReply(found) == LoginRequestResult::Unreachable) return LoginRequestResult::Unreachable;
        // Not in a session of its own (started from a service or a shell
        // outside the desktop): the session the environment names, if any.
        return TerminateSessionNamedByEnvironment();
    }

    const QList<QVariant> arguments = found.arguments();
    if (arguments.size() != 1 || arguments.front().metaType() != QMetaType::fromType<QDBusObjectPath>())
        return LoginRequestResult::Refused;
    const QString sessionPath = arguments.front().value<QDBusObjectPath>().path();
    if (sessionPath.isEmpty()) return LoginRequestResult::Refused;

    const QDBusMessage terminate =
        QDBusMessage::createMethodCall(kService, sessionPath, kSessionInterface, QStringLiteral("Terminate"));
    return ResultOfReply(Call(terminate, kSessionTimeoutMilliseconds));
}

LoginRequestResult DBusLoginManager::TerminateSessionNamedByEnvironment() {
    const QByteArray sessionId = qgetenv("XDG_SESSION_ID");
    if (!IsSessionId(std::string_view(sessionId.constData(), static_cast<std::size_t>(sessionId.size()))))
        return LoginRequestResult::Refused;
    QDBusMessage terminate =
        QDBusMessage::createMethodCall(kService, kManagerPath, kManagerInterface, QStringLiteral("TerminateSession"));
    terminate << QString::fromLatin1(sessionId);
    return ResultOfReply(Call(terminate, kSessionTimeoutMilliseconds));
}

LoginRequestResult DBusLoginManager::PowerOff() {
    QDBusMessage powerOff =
        QDBusMessage::createMethodCall(kService, kManagerPath, kManagerInterface, QStringLiteral("PowerOff"));
    powerOff << true;
    return ResultOfReply(Call(powerOff, kPowerOffTimeoutMilliseconds));
}

}  // namespace kalupa
