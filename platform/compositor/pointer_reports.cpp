/*
 * Receives Moved calls from the bus and holds the latest position for another thread to read. A
 * call passes handleMessage's checks in turn: the method, the sender, then the arguments. What
 * passes is scaled by ToScreen, packed into one atomic and announced by a flag, so Read needs no
 * lock. A refused call gets an error reply and leaves the last position standing.
 */
#include "platform/compositor/pointer_reports.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariant>

#include <cmath>
#include <limits>

#include "platform/compositor/compositor_report.h"

namespace kalupa {

namespace {

// A coordinate as the bus carried it: KWin's scripts send whole numbers as
// int32, and a script engine may send them as doubles.
bool ToCoordinate(const QVariant& value, int& coordinate) {
    // Limits of 2^24 either way keep the later arithmetic far from overflow. On false, coordinate
    // is left as it was.
    switch (value.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort: {
            bool fits = false;
            const qlonglong whole = value.toLongLong(&fits);
            if (!fits || whole < -(1 << 24) || whole > (1 << 24)) return false;
            coordinate = static_cast<int>(whole);
            return true;
        }
        case QMetaType::Double: {
            const double number = value.toDouble();
            // Checked before rounding, since lround has no defined result for a NaN or a value too
            // large for long.
            if (!std::isfinite(number) || std::fabs(number) > (1 << 24)) return false;
            coordinate = static_cast<int>(std::lround(number));
            return true;
        }
        default:
            return false;
    }
}

bool ToReport(const QVariantList& arguments, CompositorReport& report) {
    if (arguments.size() != 6) return false;
    // The order must match the arguments of Moved as introspect declares them. A failure midway
    // leaves the report partly filled, so the caller has to discard it.
    int* fields[] = {&report.x, &report.y, &report.left, &report.top, &report.width, &report.height};
    for (int index = 0; index < 6; ++index) {
        if (!ToCoordinate(arguments[index], *fields[index])) return false;
    }
    return report.width > 0 && report.height > 0;
}

}  // namespace

PointerReports::PointerReports(const QDBusConnection& connection, const QString& compositorService,
                               int screenWidth, int screenHeight)
    : watcher_(compositorService, connection, QDBusServiceWatcher::WatchForOwnerChange),
      screenWidth_(screenWidth),
      screenHeight_(screenHeight) {
    // Watched before it is asked, so that no change of hands falls between.
    QObject::connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged,
                     [this](const QString&, const QString&, const QString& newOwner) { compositorOwner_ = newOwner; });
    if (QDBusConnectionInterface* bus = connection.interface()) {
        // The watcher tells only of changes, so a compositor that was already running has to be
        // looked up once.
        const QDBusReply<QString> owner = bus->serviceOwner(compositorService);
        if (owner.isValid()) compositorOwner_ = owner.value();
    }
}

bool PointerReports::Read(Point& position) {
    // Acquire pairs with the release in handleMessage: once the flag is seen, the position stored
    // before it is visible too. Until the first accepted report there is no position to give.
    if (!reported_.load(std::memory_order_acquire)) return false;
    const std::uint64_t packed = position_.load(std::memory_order_relaxed);
    position = {static_cast<std::int32_t>(static_cast<std::uint32_t>(packed >> 32)),
                static_cast<std::int32_t>(static_cast<std::uint32_t>(packed))};
    return true;
}

QString PointerReports::introspect(const QString&) const {
    return QStringLiteral(
               "<interface name=\"%1\"><method name=\"Moved\">"
               "<arg name=\"x\" type=\"i\" direction=\"in\"/><arg name=\"y\" type=\"i\" direction=\"in\"/>"
               "<arg name=\"left\" type=\"i\" direction=\"in\"/><arg name=\"top\" type=\"i\" direction=\"in\"/>"
               "<arg name=\"width\" type=\"i\" direction=\"in\"/><arg name=\"height\" type=\"i\" direction=\"in\"/>"
               "</method></interface>")
        .arg(QLatin1String(kPointerInterface));
}

// An incoming message carries its sender's unique name, not the well-known one. When the
// compositor leaves the bus the owner becomes empty, and no sender matches until a new owner
// appears.
bool PointerReports::FromCompositor(const QDBusMessage& message) const {
    return !compositorOwner_.isEmpty() && message.service() == compositorOwner_;
}

bool PointerReports::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    // D-Bus lets a caller omit the interface, so an empty one is accepted. False tells Qt that the
    // call was not handled here.
    if (message.type() != QDBusMessage::MethodCallMessage || message.member() != QLatin1String("Moved") ||
        (!message.interface().isEmpty() && message.interface() != QLatin1String(kPointerInterface)))
        return false;
    if (!FromCompositor(message)) {
        connection.send(message.createErrorReply(QDBusError::AccessDenied,
                                                 QStringLiteral("Only the compositor reports the pointer.")));
        // True even for a refusal, because the error reply has already answered the call.
        return true;
    }
    CompositorReport report;
    if (!ToReport(message.arguments(), report)) {
        connection.send(message.createErrorReply(QDBusError::InvalidArgs,
                                                 QStringLiteral("Moved takes six whole numbers.")));
        return true;
    }
    const Point point = ToScreen(report, screenWidth_, screenHeight_);
    // Position 100, 50 is stored as 100 * 2^32 + 50. The cast of y to unsigned keeps a negative
    // value from spreading its sign bits over x.
    position_.store((std::uint64_t{static_cast<std::uint32_t>(point.x)} << 32) | static_cast<std::uint32_t>(point.y),
                    std::memory_order_relaxed);
    // Set after the position; the other way round, the first Read could return the initial 0, 0.
    reported_.store(true, std::memory_order_release);
    if (message.isReplyRequired()) connection.send(message.createReply());
    return true;
}

}  // namespace kalupa
