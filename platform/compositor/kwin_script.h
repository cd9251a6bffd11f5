#pragma once

#include <QDBusConnection>
#include <QString>

namespace kalupa {

// The gauge's KWin script, loaded into KWin over D-Bus (org.kde.KWin,
// /Scripting) for as long as the gauge runs. It is loaded under one name, so
// a script left behind by a copy that crashed is the one replaced.
class KWinScript {
public:
    static constexpr const char* kName = "kalupa-pointer";

    explicit KWinScript(const QDBusConnection& connection);
    // Unloads the script if it was loaded.
    ~KWinScript();
    KWinScript(const KWinScript&) = delete;
    KWinScript& operator=(const KWinScript&) = delete;

    // Loads the script file at path (absolute) and runs it; empty on success,
    // else what KWin answered, in a few words.
    QString Load(const QString& path);
    void Unload();

private:
    QDBusMessage Call(const QString& method, const QVariantList& arguments);

    QDBusConnection connection_;
    bool loaded_ = false;
};

}  // namespace kalupa
