#pragma once

#include <QDBusConnection>
#include <QString>

#include <optional>

#include "platform/login/login_manager.h"

class QDBusMessage;

namespace kalupa {

// The login manager as systemd-logind (org.freedesktop.login1) offers it on
// D-Bus. The requests wait for their reply with the event loop running, so
// the gauge keeps refreshing while the system's policy asks a person for a
// password.
class DBusLoginManager final : public LoginManager {
public:
    // The login manager on the system bus. The bus is joined at the first
    // request, so a gauge that never logs off never connects to it.
    DBusLoginManager();
    // The login manager on the bus at busAddress ("unix:path=..."), joined
    // at the first request and again after the bus went away.
    explicit DBusLoginManager(const QString& busAddress);
    ~DBusLoginManager() override;
    DBusLoginManager(const DBusLoginManager&) = delete;
    DBusLoginManager& operator=(const DBusLoginManager&) = delete;

    LoginRequestResult LogOff() override;
    LoginRequestResult PowerOff() override;

private:
    // The bus, connected if it can be; an unconnected one otherwise.
    QDBusConnection Bus();
    QDBusMessage Call(QDBusMessage message, int timeoutMilliseconds);
    LoginRequestResult TerminateSessionNamedByEnvironment();

    std::optional<QString> busAddress_;
    QString connectionName_;
    QDBusConnection connection_{QString()};
};

}  // namespace kalupa
