/*
 * Asks GNOME Shell over D-Bus about one extension and turns the answer into a sentence for the
 * user. The checks go from the outside in: no usable reply, then an empty record, then the state
 * number. Each message therefore names the first obstacle found, and an empty string means there
 * is none.
 */
#include "platform/compositor/shell_extension.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QVariantMap>

namespace kalupa {

namespace {

// The Shell's ExtensionState values the gauge tells apart.
constexpr int kEnabled = 1;
constexpr int kError = 3;
constexpr int kOutOfDate = 4;
constexpr int kTimeoutMilliseconds = 2'000;

}  // namespace

QString ShellExtension::Problem(const QDBusConnection& connection) {
    const QString uuid = QLatin1String(kUuid);
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"),
                                                       QStringLiteral("/org/gnome/Shell"),
                                                       QStringLiteral("org.gnome.Shell.Extensions"),
                                                       QStringLiteral("GetExtensionInfo"));
    call.setArguments({uuid});
    // Blocks the calling thread until the Shell answers or two seconds pass. A timeout comes back
    // as an error message, so the next check covers it too.
    const QDBusMessage reply = connection.call(call, QDBus::Block, kTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return QStringLiteral("GNOME Shell does not say which extensions run (%1)").arg(reply.errorName());
    // An extension the Shell does not know comes back as an empty record.
    const QVariantMap info = qdbus_cast<QVariantMap>(reply.arguments().value(0));
    if (!info.contains(QStringLiteral("state")))
        return QStringLiteral("the GNOME Shell extension %1 is not installed (scripts/install puts it in place)")
            .arg(uuid);
    // The Shell sends the state as a floating-point number; 3.0 becomes 3 here.
    const int state = static_cast<int>(info.value(QStringLiteral("state")).toDouble());
    if (state == kEnabled) return QString();
    if (state == kError)
        return QStringLiteral("the GNOME Shell extension %1 failed to start (the Shell's log says why)").arg(uuid);
    if (state == kOutOfDate)
        return QStringLiteral("the GNOME Shell extension %1 does not support this version of GNOME Shell").arg(uuid);
    // Every remaining state ends here. One arg call fills both places marked %1.
    return QStringLiteral("the GNOME Shell extension %1 is not enabled: gnome-extensions enable %1, "
                          "then log in again if it is new")
        .arg(uuid);
}

}  // namespace kalupa
