"""What the pointer reports cost under Wayland: the gauge on a headless KWin
over a fullscreen native window while the pointer moves without pause, with
KWin's reports in three forms: none (the script missing, so the gauge reads
XWayland's pointer), every change at most once in 10 ms (the script the
program ships), and only changes between "at an edge" and "away" (a variant
written here). Prints, for each, the reports the gauge got per second and
the processor time KWin and the gauge used per second of motion.

    /usr/bin/python3 -B bench/compositor_reports/run.py --binary build/release/bin/kalupa \\
        --clients build/test/tests/e2e/wayland [--seconds 10]
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))

import compositors  # noqa: E402
import harness  # noqa: E402

EDGE_ONLY = """
// Reports only when the pointer comes to an edge of the screens or leaves it.
var atEdge = null;
workspace.cursorPosChanged.connect(function () {
    var pointer = workspace.cursorPos;
    var screens = workspace.virtualScreenGeometry;
    var now = pointer.x == screens.x || pointer.y == screens.y ||
              pointer.x == screens.x + screens.width - 1 || pointer.y == screens.y + screens.height - 1;
    if (now === atEdge) return;
    atEdge = now;
    callDBus("org.kalupa.Gauge", "/org/kalupa/Gauge", "org.kalupa.Pointer", "Moved",
             pointer.x, pointer.y, screens.x, screens.y, screens.width, screens.height);
});
"""


def processor_seconds(pid):
    with open("/proc/%d/stat" % pid, encoding="ascii") as source:
        fields = source.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def sweep(kwin, seconds, rate):
    """Moves the pointer back and forth across the screen's inside at rate
    moves a second (a mouse reports 125 to 1000 times a second), touching
    the left edge once a second; the number of moves made."""
    moves = 0
    started = time.monotonic()
    while time.monotonic() - started < seconds:
        x = 100 + (moves * 7) % 1080
        kwin.move(0 if moves % rate == rate - 1 else x, 200 + (moves * 3) % 400)
        moves += 1
        pause = started + moves / rate - time.monotonic()
        if pause > 0:
            time.sleep(pause)
    return moves


def measure(kwin, sandbox, binary, script, seconds, rate):
    session = harness.Session(binary, display=kwin.display)
    session.__enter__()
    try:
        if script is not None:
            with open(session.folder.path("kalupa-pointer.js"), "w", encoding="utf-8") as output:
                output.write(script)
        program = session.start(extra_environment={
            "WAYLAND_DISPLAY": kwin.wayland_display, "XDG_SESSION_TYPE": "wayland",
            "DBUS_SESSION_BUS_ADDRESS": sandbox.bus_address})
        session.find_window(timeout=20)
        monitor = subprocess.Popen(["dbus-monitor", "--address", sandbox.bus_address,
                                    "type='method_call',destination='org.kalupa.Gauge'"],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        time.sleep(0.5)
        kwin_before, gauge_before = processor_seconds(kwin.process.pid), processor_seconds(program.process.pid)
        started = time.monotonic()
        moves = sweep(kwin, seconds, rate)
        elapsed = time.monotonic() - started
        time.sleep(0.2)
        kwin_used = processor_seconds(kwin.process.pid) - kwin_before
        gauge_used = processor_seconds(program.process.pid) - gauge_before
        monitor.terminate()
        output, _ = monitor.communicate(timeout=10)
        reports = sum(1 for line in output.splitlines() if line.startswith("method call") and "Moved" in line)
        return moves / elapsed, reports / elapsed, kwin_used / elapsed, gauge_used / elapsed
    finally:
        session.__exit__(None, None, None)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--clients", required=True)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--rate", type=int, default=250)
    arguments = parser.parse_args()
    arguments.binary, arguments.clients = os.path.abspath(arguments.binary), os.path.abspath(arguments.clients)
    with open(os.path.join(HERE, "..", "..", "platform", "compositor", "kalupa-pointer.js"),
              encoding="utf-8") as source:
        shipped = source.read()
    variants = (("no reports (X pointer)", None), ("every change, <= 1 per 10 ms", shipped),
                ("edge changes only", EDGE_ONLY))
    sandbox = compositors.Sandbox()
    try:
        kwin = compositors.KWin(sandbox, os.path.join(arguments.clients, "kalupa_fake_pointer"))
        compositors.FullscreenWindow(sandbox, os.path.join(arguments.clients, "kalupa_fullscreen_window"),
                                     kwin.wayland_display)
        kwin.start_pointer(None)
        print("Median of %d runs of %.0f s of pointer motion at %d moves/s on a headless KWin"
              " (CPU: processor time per second)" % (arguments.runs, arguments.seconds, arguments.rate))
        print("%-30s %10s %12s %10s %10s" % ("reports", "moves/s", "reports/s", "KWin CPU", "gauge CPU"))
        for name, script in variants:
            runs = [measure(kwin, sandbox, arguments.binary, script, arguments.seconds, arguments.rate) for _ in range(arguments.runs)]
            medians = [statistics.median(run[index] for run in runs) for index in range(4)]
            print("%-30s %10.0f %12.1f %9.1f%% %9.1f%%" % (name, medians[0], medians[1], 100 * medians[2],
                                                          100 * medians[3]))
    finally:
        sandbox.stop()


if __name__ == "__main__":
    main()
