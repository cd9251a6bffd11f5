#include "platform/compositor/kwin_script.h"

#include <QDBusMessage>
#include <QFileInfo>

namespace kalupa {

namespace {

const QString kService = QStringLiteral("org.kde.KWin");
const QString kPath = QStringLiteral("/Scripting");
const QString kInterface = QStringLiteral("org.kde.kwin.Scripting");
// KWin answers at once; a compositor that hangs must not hold the gauge's start for long.
constexpr int kTimeoutMilliseconds = 2'000;

QString Failure(const QDBusMessage& reply) {
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
}

}  // namespace

KWinScript::KWinScript(const QDBusConnection& connection) : connection_(connection) {}

KWinScript::~KWinScript() { Unload(); }

QDBusMessage KWinScript::Call(const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call.setArguments(arguments);
    return connection_.call(call, QDBus::Block, kTimeoutMilliseconds);
}

QString KWinScript::Load(const QString& path) {
    if (!QFileInfo(path).isFile()) return QStringLiteral("the KWin script %1 is missing").arg(path);
    const QString name = QLatin1String(kName);
    // A script of this name that is still loaded was left by a copy that
    // ended without unloading it; it reports to no one now.
    const QDBusMessage loaded = Call(QStringLiteral("isScriptLoaded"), {name});
    if (loaded.type() != QDBusMessage::ReplyMessage)
        return QStringLiteral("KWin does not offer scripts over D-Bus (%1)").arg(Failure(loaded));
    if (loaded.arguments().value(0).toBool()) Call(QStringLiteral("unloadScript"), {name});

    const QDBusMessage id = Call(QStringLiteral("loadScript"), {path, name});
    if (id.type() != QDBusMessage::ReplyMessage)
        return QStringLiteral("KWin refused the script %1 (%2)").arg(path, Failure(id));
    bool isNumber = false;
    const int scriptId = id.arguments().value(0).toInt(&isNumber);
    if (!isNumber || scriptId < 0) return QStringLiteral("KWin refused the script %1").arg(path);
    loaded_ = true;
    const QDBusMessage started = Call(QStringLiteral("start"), {});
    if (started.type() != QDBusMessage::ReplyMessage)
        return QStringLiteral("KWin did not start the script %1 (%2)").arg(path, Failure(started));
    return QString();
}

void KWinScript::Unload() {
    if (!loaded_) return;
    loaded_ = false;
    Call(QStringLiteral("unloadScript"), {QLatin1String(kName)});
}

}  // namespace kalupa
