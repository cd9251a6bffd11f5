#include "platform/login/login_reply.h"

#include <QDBusMessage>

#include <algorithm>
#include <array>

namespace kalupa {

bool MeansUnreachable(const QString& errorName) {
    static const std::array<QString, 8> unreachable = {
        QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
        QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
        QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
        QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
        QStringLiteral("org.freedesktop.DBus.Error.NoServer"),
        QStringLiteral("org.freedesktop.DBus.Error.NoNetwork"),
        QStringLiteral("org.freedesktop.DBus.Error.Timeout"),
        QStringLiteral("org.freedesktop.DBus.Error.TimedOut"),
    };
    // The bus tried to start the login manager on demand and could not.
    if (errorName.startsWith(QStringLiteral("org.freedesktop.DBus.Error.Spawn."))) return true;
    return std::find(unreachable.begin(), unreachable.end(), errorName) != unreachable.end();
}

LoginRequestResult ResultOfReply(const QDBusMessage& reply) {
    switch (reply.type()) {
    case QDBusMessage::ReplyMessage:
        return LoginRequestResult::Started;
    case QDBusMessage::ErrorMessage:
        return MeansUnreachable(reply.errorName()) ? LoginRequestResult::Unreachable : LoginRequestResult::Refused;
    default:
        // Qt hands back an invalid message when the call could not be sent at all.
        return LoginRequestResult::Unreachable;
    }
}

}  // namespace kalupa
