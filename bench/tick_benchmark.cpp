// The cost of one refresh tick, the thing the gauge does 100 times a second:
// on the fake toolkit with the real Linux services (the readings alone), and on
// the Qt toolkit with the offscreen platform (readings, texts and the repaint),
// with the memory as it is and with the memory text changing at every tick.
#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <cstdlib>
#include <string>

#include "gauge/form1.h"
#include "platform/linux/linux_resources.h"
#include "platform/linux/linux_session.h"
#include "platform/profile/profile_file.h"
#include "platform/qt/qt_toolkit.h"
#include "tests/support/fake_toolkit.h"
#include "tests/support/stand_ins.h"

namespace kalupa {
namespace {

QtToolkit* qtToolkit = nullptr;

// The X server named by $DISPLAY, when there is one, so that the GDI figure is a real reading.
xcb_connection_t* ConnectToDisplay() {
    if (!std::getenv("DISPLAY")) return nullptr;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return connection;
}

// The real Linux services, with the pointer held still and no login manager.
struct RealServices {
    RealServices() : connection(ConnectToDisplay()), resources(connection) {}
    ~RealServices() {
        if (connection) xcb_disconnect(connection);
    }
    const char* Label() const { return connection ? "GDI from the X server" : "no X server: GDI not read"; }
    GaugeServices Services() { return {resources, profiles, display, session}; }

    xcb_connection_t* connection;
    LinuxResources resources;
    ProfileFiles profiles;
    testing::StillDisplay display;
    testing::NullLoginManager login;
    LinuxSession session{login};
};

void TickOnFakeToolkit(benchmark::State& state) {
    RealServices real;
    testing::FakeToolkit toolkit;
    Form1 form(real.Services(), toolkit);
    form.LoadColorInfo("");
    for (auto _ : state) form.Tick();
    state.SetLabel(real.Label());
}
BENCHMARK(TickOnFakeToolkit);

// Each operating-system figure on its own, to see where a tick's time goes.
void OneReading(benchmark::State& state) {
    RealServices real;
    LinuxResources& resources = real.resources;
    auto kind = static_cast<int>(state.range(0));
    MemoryStatus status{};
    for (auto _ : state) {
        if (kind < 3) benchmark::DoNotOptimize(resources.MyGetFreeSystemResources32(kind));
        else resources.GlobalMemoryStatus(status);
    }
    static const char* const names[] = {"System", "GDI", "USER", "memory"};
    state.SetLabel(names[kind]);
}
BENCHMARK(OneReading)->DenseRange(0, 3);

// The machine's memory as it is, or moving by a few kilobytes at every
// reading, as on a busy desktop: then the memory text changes at every tick.
class MovingMemory final : public ResourceServices {
public:
    MovingMemory(ResourceServices& real, bool moving) : real_(real), moving_(moving) {}
    std::int32_t MyGetFreeSystemResources32(std::int32_t kind) override {
        return real_.MyGetFreeSystemResources32(kind);
    }
    std::int32_t GlobalMemoryStatus(MemoryStatus& status) override {
        const std::int32_t read = real_.GlobalMemoryStatus(status);
        if (moving_) status.dwAvailPhys -= 4096 * (++step_ % 2048);
        return read;
    }

private:
    ResourceServices& real_;
    bool moving_;
    std::uint64_t step_ = 0;
};

// Argument 0: the memory as it is; 1: moving, the memory text new at every tick.
void TickOnQtOffscreen(benchmark::State& state) {
    RealServices real;
    MovingMemory memory(real.resources, state.range(0) == 1);
    Form1 form({memory, real.profiles, real.display, real.session}, *qtToolkit);
    form.LoadColorInfo("");
    form.window().Move(0, 0, 1665, 825);
    form.Show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        form.Tick();
        // Delivers the repaint of what the tick changed.
        QCoreApplication::processEvents();
    }
    state.SetLabel(std::string(state.range(0) == 1 ? "memory moving, " : "memory as it is, ") + real.Label());
}
BENCHMARK(TickOnQtOffscreen)->Arg(0)->Arg(1);

}  // namespace
}  // namespace kalupa

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    kalupa::QtToolkit toolkit(argc, argv, kalupa::ProgramFacts{});
    kalupa::qtToolkit = &toolkit;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
