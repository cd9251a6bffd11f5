#pragma once

#include <QDBusConnection>
#include <QString>

#include <memory>
#include <optional>
#include <string>

#include "platform/pointer_source.h"

namespace kalupa {

class KWinScript;
class PointerReports;

// The pointer as a Wayland compositor sees it. Under a Wayland session the
// gauge runs through XWayland, which sees the pointer only over X windows;
// KWin (through the gauge's script, loaded for as long as the gauge runs)
// and GNOME Shell (through the gauge's extension, which the user enables)
// report it everywhere, to the gauge's own name on the session bus.
class CompositorPointer final : public PointerSource {
public:
    // On the session bus, for an X screen of the given size in device pixels.
    CompositorPointer(int screenWidth, int screenHeight);
    // On the bus at busAddress ("unix:path=...").
    CompositorPointer(const QString& busAddress, int screenWidth, int screenHeight);
    // Unloads the script and leaves the bus.
    ~CompositorPointer() override;
    CompositorPointer(const CompositorPointer&) = delete;
    CompositorPointer& operator=(const CompositorPointer&) = delete;

    // Outside a Wayland session, nothing. In one, asks the compositor for its
    // reports, with the KWin script at scriptPath (empty: the one beside the
    // program); when it cannot have them, says why in one line, and the X
    // server's pointer is all there is.
    std::optional<std::string> Start(const QString& scriptPath = QString());

    bool Read(Point& position) override;

private:
    // Empty once the reports come; else why they cannot.
    QString Connect(const QString& scriptPath);
    void Stop();

    std::optional<QString> busAddress_;
    QString connectionName_;
    QDBusConnection connection_{QString()};
    int screenWidth_;
    int screenHeight_;
    bool ownsName_ = false;
    std::unique_ptr<PointerReports> reports_;
    std::unique_ptr<KWinScript> script_;
};

}  // namespace kalupa
