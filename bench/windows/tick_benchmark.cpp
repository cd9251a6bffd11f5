// The cost of one refresh tick of the Windows build, the thing the gauge
// does 100 times a second: on the fake toolkit with the real Windows services
// (the readings alone), each reading on its own, and on the Win32 toolkit
// with the window shown (readings, texts and the repaint). Google Benchmark
// has no Windows build here, so the timing is QueryPerformanceCounter's: the
// median of several runs of many ticks, in microseconds a tick.
//   build/windows/bench/tick_benchmark.exe   (on Windows, or under Wine)
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "gauge/form1.h"
#include "platform/profile/profile_file.h"
#include "platform/win32/win32_toolkit.h"
#include "platform/windows/windows_resources.h"
#include "platform/windows/windows_headers.h"
#include "platform/windows/windows_session.h"
#include "tests/support/fake_toolkit.h"
#include "tests/support/stand_ins.h"

namespace kalupa {
namespace {

// The readings go somewhere the compiler cannot see through.
volatile std::int32_t reading = 0;

constexpr int kRuns = 7;
constexpr int kTicksPerRun = 2000;

double Seconds() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return value;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Runs step kTicksPerRun times, kRuns times over, and prints the median and
// the spread of the microseconds one step took.
void Measure(const char* name, const std::function<void()>& step) {
    std::vector<double> perTick;
    for (int run = 0; run < kRuns; ++run) {
        double start = Seconds();
        for (int tick = 0; tick < kTicksPerRun; ++tick) step();
        perTick.push_back((Seconds() - start) / kTicksPerRun * 1e6);
    }
    std::sort(perTick.begin(), perTick.end());
    std::printf("%-40s %9.2f us (%.2f to %.2f)\n", name, perTick[kRuns / 2], perTick.front(), perTick.back());
}

// The real Windows services, with the pointer held still.
struct RealServices {
    GaugeServices Services() { return {resources, profiles, display, session}; }
    WindowsResources resources;
    ProfileFiles profiles;
    testing::StillDisplay display;
    WindowsSession session;
};

// Delivers what is queued: the repaint of what a tick changed.
void DeliverMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace
}  // namespace kalupa

int main() {
    using namespace kalupa;
    std::printf("%-40s %9s\n", "median of 7 runs of 2000", "a tick");
    RealServices real;
    {
        testing::FakeToolkit toolkit;
        Form1 form(real.Services(), toolkit);
        form.LoadColorInfo("");
        Measure("tick on the fake toolkit", [&] { form.Tick(); });
    }
    static const char* const names[] = {"reading: System", "reading: GDI", "reading: USER"};
    for (std::int32_t kind = 0; kind < 3; ++kind)
        Measure(names[kind], [&] { reading = real.resources.MyGetFreeSystemResources32(kind); });
    MemoryStatus status;
    Measure("reading: memory", [&] {
        real.resources.GlobalMemoryStatus(status);
        reading = static_cast<std::int32_t>(status.dwMemoryLoad);
    });
    {
        Win32Toolkit toolkit(ProgramFacts{});
        Form1 form(real.Services(), toolkit);
        form.LoadColorInfo("");
        form.window().Move(0, 0, 1665, 825);
        form.Show();
        DeliverMessages();
        Measure("tick on the Win32 toolkit, shown", [&] {
            form.Tick();
            UpdateWindow(reinterpret_cast<HWND>(form.window().Handle()));
            DeliverMessages();
        });
    }
    return 0;
}
