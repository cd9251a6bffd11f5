/*
 * Sets up and takes down the D-Bus side of the pointer reports. Start runs Connect, which opens a
 * private connection, finds the compositor, offers the reports object, claims the bus name and
 * then loads the KWin script or checks the Shell extension. Each step needs the one before it, and
 * Stop undoes however many were reached. Afterwards Read just passes on what the reports object
 * holds.
 */
#include "platform/compositor/compositor_pointer.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>

#include <atomic>

#include "platform/compositor/kwin_script.h"
#include "platform/compositor/pointer_reports.h"
#include "platform/compositor/shell_extension.h"
#include "platform/hot.h"

namespace kalupa {

namespace {

const QString kKWinService = QStringLiteral("org.kde.KWin");
const QString kShellService = QStringLiteral("org.gnome.Shell");
const QString kScriptFile = QStringLiteral("kalupa-pointer.js");

bool IsWaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
}

// Qt keeps bus connections by name, and asking for a name already in use returns the existing
// connection. A fresh number for each object keeps one object's Stop from closing the connection
// of another.
QString NewConnectionName() {
    static std::atomic<unsigned> next{0};
    return QStringLiteral("kalupa-compositor-%1").arg(next++);
}

}  // namespace

CompositorPointer::CompositorPointer(int screenWidth, int screenHeight)
    : connectionName_(NewConnectionName()), screenWidth_(screenWidth), screenHeight_(screenHeight) {}

CompositorPointer::CompositorPointer(const QString& busAddress, int screenWidth, int screenHeight)
    : busAddress_(busAddress),
      connectionName_(NewConnectionName()),
      screenWidth_(screenWidth),
      screenHeight_(screenHeight) {}

CompositorPointer::~CompositorPointer() { Stop(); }

// Nothing is returned both outside Wayland and on success. After a failure the half-made setup is
// dropped, so Read answers false from then on.
std::optional<std::string> CompositorPointer::Start(const QString& scriptPath) {
    if (!IsWaylandSession()) return std::nullopt;
    const QString why = Connect(scriptPath);
    if (why.isEmpty()) return std::nullopt;
    Stop();
    return QStringLiteral("the edge toggle sees the pointer only over X windows: %1").arg(why).toStdString();
}

QString CompositorPointer::Connect(const QString& scriptPath) {
    connection_ = busAddress_ ? QDBusConnection::connectToBus(*busAddress_, connectionName_)
                              : QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_);
    QDBusConnectionInterface* bus = connection_.interface();
    if (!connection_.isConnected() || !bus)
        return QStringLiteral("the session bus cannot be reached (%1)").arg(connection_.lastError().message());

    QString compositor;
    // KWin is asked for first and wins if both names are registered.
    if (bus->isServiceRegistered(kKWinService)) {
        compositor = kKWinService;
    } else if (bus->isServiceRegistered(kShellService)) {
        compositor = kShellService;
    } else {
        return QStringLiteral("the compositor is neither KWin nor GNOME Shell, the two that tell where it is");
    }

    // The object is there before the name: the compositor reports where the
    // pointer is as soon as the name appears, and a report sent to a path not
    // yet offered would be lost until the pointer moves again.
    reports_ = std::make_unique<PointerReports>(connection_, compositor, screenWidth_, screenHeight_);
    if (!connection_.registerVirtualObject(QLatin1String(kPointerObjectPath), reports_.get()))
        return QStringLiteral("the object %1 cannot be offered on the bus").arg(QLatin1String(kPointerObjectPath));
    const QString name = QLatin1String(kPointerBusName);
    // Without queueing, a name already held fails here at once instead of being granted at some
    // later time, and without replacement a later program cannot take it over.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> registered =
        bus->registerService(name, QDBusConnectionInterface::DontQueueService,
                             QDBusConnectionInterface::DontAllowReplacement);
    if (!registered.isValid() || registered.value() != QDBusConnectionInterface::ServiceRegistered)
        return QStringLiteral("another program (another copy of the gauge?) holds the name %1").arg(name);
    ownsName_ = true;

    // The Shell has no script to load, so script_ stays null and the extension's check decides the
    // result.
    if (compositor == kShellService) return ShellExtension::Problem(connection_);
    script_ = std::make_unique<KWinScript>(connection_);
    const QString path =
        scriptPath.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(kScriptFile) : scriptPath;
    // KWin is another process with its own working directory, so a relative path could lead it to
    // a different file.
    return script_->Load(QFileInfo(path).absoluteFilePath());
}

void CompositorPointer::Stop() {
    // The script goes first because its destructor still has to call KWin over this connection.
    script_.reset();
    if (connection_.isConnected()) {
        connection_.unregisterObject(QLatin1String(kPointerObjectPath));
        // The name is given up only if Connect obtained it; it may belong to another copy.
        if (ownsName_) connection_.interface()->unregisterService(QLatin1String(kPointerBusName));
    }
    ownsName_ = false;
    // Destroyed only after its object path is unregistered, so that no message is delivered to a
    // dead object.
    reports_.reset();
    connection_ = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(connectionName_);
}

KALUPA_HOT bool CompositorPointer::Read(Point& position) { return reports_ && reports_->Read(position); }

}  // namespace kalupa
