#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QString>

#include <atomic>
#include <cstdint>

#include "platform/pointer_source.h"

namespace kalupa {

// The name, object and method on the session bus to which the compositor's
// KWin script or Shell extension reports the pointer:
// Moved(x, y, left, top, width, height), the position and the rectangle of
// all screens in the compositor's coordinates.
inline constexpr const char* kPointerBusName = "org.kalupa.Gauge";
inline constexpr const char* kPointerObjectPath = "/org/kalupa/Gauge";
inline constexpr const char* kPointerInterface = "org.kalupa.Pointer";

// Takes the compositor's reports on the gauge's object and keeps the latest
// position, on the X screen's scale. Only the connection that owns the
// compositor's well-known name at that moment is heard: any other program on
// the bus could otherwise hide or show the gauge by sending positions at
// an edge. Reports arrive on the user-interface thread; Read runs on the tick's.
class PointerReports final : public QDBusVirtualObject, public PointerSource {
public:
    // Heard from whoever owns compositorService ("org.kde.KWin") on connection.
    PointerReports(const QDBusConnection& connection, const QString& compositorService, int screenWidth,
                   int screenHeight);

    bool Read(Point& position) override;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    bool FromCompositor(const QDBusMessage& message) const;

    QDBusServiceWatcher watcher_;
    // The compositor's unique name on the bus, followed as it changes hands.
    QString compositorOwner_;
    int screenWidth_;
    int screenHeight_;
    // x in the high half, y in the low half, so a read never mixes two reports.
    std::atomic<std::uint64_t> position_{0};
    std::atomic<bool> reported_{false};
};

}  // namespace kalupa
