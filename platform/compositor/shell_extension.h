#pragma once

#include <QDBusConnection>
#include <QString>

namespace kalupa {

// The gauge's GNOME Shell extension, which the user installs and enables
// (scripts/install puts it in place). It reports the pointer whenever the
// gauge's name is on the bus, so the gauge only asks whether it is enabled.
class ShellExtension {
public:
    static constexpr const char* kUuid = "kalupa-pointer@kalupa";

    // Empty when the Shell on connection runs the extension; else why not,
    // with what to do about it, in a few words.
    static QString Problem(const QDBusConnection& connection);
};

}  // namespace kalupa
