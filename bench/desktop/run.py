"""The desktop's cost of the shown gauge: the processor time the compositor
and the X server spend while the gauge is shown, against while it is hidden
(its window unmapped, the gauge still running and writing), next to a
yardstick: a plain X window of the gauge's size whose pixels change as the
gauge's do when its memory text changes at every tick (changing_window.c),
shown against not there. On a headless KWin and a headless GNOME Shell (each
with its XWayland, as the end-to-end tests start them) and on an Xvfb under
xfwm4 with its compositor on. Run by run.sh, in the busy state (a moving
/proc/meminfo), so that the gauge's memory text changes at every tick.

    bench/desktop/run.sh [binary] [seconds] [desktops]
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))

import compositors  # noqa: E402
import harness  # noqa: E402

EXTENSION_FORMS = os.path.join(SOURCE, "platform", "compositor", "gnome-extension")


def processor_seconds(pid):
    """User and system time of a process, all its threads; 0 once it is gone."""
    try:
        with open("/proc/%d/stat" % pid, encoding="ascii") as source:
            fields = source.read().rsplit(")", 1)[1].split()
    except FileNotFoundError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def children(pid):
    found = []
    for listing in glob.glob("/proc/%d/task/*/children" % pid):
        try:
            with open(listing, encoding="ascii") as source:
                found += [int(child) for child in source.read().split()]
        except (FileNotFoundError, ProcessLookupError):
            pass
    return found


def named_child(pid, name):
    for child in children(pid):
        try:
            with open("/proc/%d/comm" % child, encoding="ascii") as source:
                if source.read().strip() == name:
                    return child
        except FileNotFoundError:
            pass
    return None


class Desktop:
    """A compositor and its X server, and how a client reaches them; note
    says what of the desktop's state would spoil a measurement."""

    def __init__(self, name, compositor_pid, server_pid, environment, stop, note=lambda: ""):
        self.name = name
        self.compositor_pid = compositor_pid
        self.server_pid = server_pid
        self.environment = environment
        self.stop = stop
        self.note = note


def kwin(sandbox):
    desktop = compositors.KWin(sandbox, "/bin/true")
    server = harness.wait_until(lambda: named_child(desktop.process.pid, "Xwayland"), 10, 0.05, "KWin's XWayland")
    environment = dict(sandbox.environment, DISPLAY=desktop.display, WAYLAND_DISPLAY=desktop.wayland_display,
                       XDG_SESSION_TYPE="wayland")
    return Desktop("KWin (headless)", desktop.process.pid, server, environment, lambda: None)


def gnome_shell(sandbox):
    shell = compositors.GnomeShell(sandbox, EXTENSION_FORMS)
    server = harness.wait_until(lambda: named_child(shell.process.pid, "Xwayland"), 10, 0.05, "the shell's XWayland")
    environment = dict(sandbox.environment, DISPLAY=shell.display, XAUTHORITY=shell.xauthority,
                       WAYLAND_DISPLAY=shell.wayland_display, XDG_SESSION_TYPE="wayland")
    remote = settle_shell(sandbox)

    def note():
        # The overview draws the windows it shows again at each frame, and
        # leaves out a tool window such as the gauge.
        shell_object = settle_shell.connection.get_object("org.gnome.Shell", "/org/gnome/Shell")
        active = shell_object.Get("org.gnome.Shell", "OverviewActive",
                                  dbus_interface="org.freedesktop.DBus.Properties")
        return " (the overview was open)" if active else ""
    desktop = Desktop("GNOME Shell %d (headless)" % shell.version, shell.process.pid, server, environment,
                      remote.Stop, note)
    desktop.settle = settle_shell.close_overview
    return desktop


def settle_shell(sandbox):
    """The shell opens its overview at the start, which draws every window
    again at each frame; a desktop at work has it closed. Escape closes it,
    once the start-up animation is over, through a remote-desktop session,
    which then brings the pointer from its corner to the middle of the
    screen (at an edge, the gauge would hide itself). The session lasts as
    long as its connection: it is given back, to be stopped."""
    import dbus
    connection = dbus.bus.BusConnection(sandbox.bus_address)
    service = "org.gnome.Mutter.RemoteDesktop"
    path = connection.get_object(service, "/org/gnome/Mutter/RemoteDesktop").CreateSession(dbus_interface=service)
    remote = dbus.Interface(connection.get_object(service, path), service + ".Session")
    remote.Start()
    shell = connection.get_object("org.gnome.Shell", "/org/gnome/Shell")

    def active():
        return shell.Get("org.gnome.Shell", "OverviewActive", dbus_interface="org.freedesktop.DBus.Properties")

    def closed():
        if not active():
            return True
        for pressed in (True, False):
            remote.NotifyKeyboardKeysym(dbus.UInt32(0xFF1B), pressed)
        return False
    # The overview opens a moment after the shell is up; until then there
    # is nothing to close.
    try:
        harness.wait_until(active, 10, 0.1, "the shell's overview to open")
    except harness.HarnessError:
        pass
    harness.wait_until(closed, 30, 0.25, "the shell's overview to close")
    settle_shell.close_overview = lambda: harness.wait_until(closed, 30, 0.25, "the shell's overview to close")
    for _ in range(3):
        remote.NotifyPointerMotionRelative(dbus.Double(-2000), dbus.Double(-2000))
        time.sleep(0.1)
    remote.NotifyPointerMotionRelative(dbus.Double(compositors.WIDTH // 2), dbus.Double(compositors.HEIGHT // 2))
    time.sleep(0.2)
    settle_shell.connection = connection
    return remote


def xfwm4(sandbox):
    """An Xvfb with xfwm4 managing it, its compositor on."""
    server = harness.Xvfb(compositors.WIDTH, compositors.HEIGHT)
    sandbox.stop_also = server
    xvfb = server.process.pid
    with open("/proc/%d/comm" % xvfb, encoding="ascii") as source:
        if source.read().strip() != "Xvfb":
            xvfb = harness.wait_until(lambda: named_child(server.process.pid, "Xvfb"), 10, 0.05, "Xvfb's process")
    environment = dict(sandbox.environment, DISPLAY=server.display)
    manager = sandbox.start(["xfwm4", "--compositor=on", "--sm-client-disable"], "xfwm4", environment=environment)
    time.sleep(2)
    if manager.poll() is not None:
        server.stop()
        raise harness.HarnessError("xfwm4 ended: " + compositors.log_tail(sandbox.path("xfwm4.log")))
    subprocess.run(["xdotool", "mousemove", str(compositors.WIDTH // 2), str(compositors.HEIGHT // 2)],
                   env=environment, timeout=10)
    return Desktop("Xvfb, xfwm4 compositing", manager.pid, xvfb, environment, server.stop)


def window_of(environment, name):
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", "^%s$" % name], env=environment,
                            capture_output=True, text=True, timeout=10)
    windows = result.stdout.split()
    return windows[0] if windows else None


def measure(desktop, seconds, client=None):
    """Processor time per second of the compositor, the X server and a
    client, and what of the desktop's state spoilt it."""
    if hasattr(desktop, "settle"):
        desktop.settle()
    pids = [desktop.compositor_pid, desktop.server_pid] + ([client] if client else [])
    before = [processor_seconds(pid) for pid in pids]
    started = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - started
    used = [(processor_seconds(pid) - start) / elapsed for pid, start in zip(pids, before)]
    return used + ([0.0] if not client else []) + [desktop.note()]


def run_desktop(make, binary, yardstick, seconds):
    sandbox = compositors.Sandbox()
    rows = []
    try:
        desktop = make(sandbox)
        time.sleep(2)
        rows.append(("nothing more", measure(desktop, seconds)))
        # The gauge from a folder of its own, with nothing of the real session.
        folder = tempfile.mkdtemp(prefix="kalupa-desktop-", dir=sandbox.root)
        shutil.copy(binary, folder)
        gauge = sandbox.start([os.path.join(folder, os.path.basename(binary))], "gauge",
                              environment=desktop.environment)
        window = harness.wait_until(lambda: window_of(desktop.environment, "kalupa"), 20, 0.1, "the gauge's window")
        time.sleep(3)
        if window_of(desktop.environment, "kalupa") is None:
            raise harness.HarnessError("the gauge hid itself (the pointer at an edge?)")
        rows.append(("the gauge shown", measure(desktop, seconds, gauge.pid)))
        if window_of(desktop.environment, "kalupa") is None:
            raise harness.HarnessError("the gauge hid itself while it was measured")
        subprocess.run(["xdotool", "windowunmap", window], env=desktop.environment, timeout=10, check=True)
        time.sleep(1)
        rows.append(("the gauge hidden", measure(desktop, seconds, gauge.pid)))
        harness.stop_process_group(gauge)
        changing = sandbox.start([yardstick], "changing-window", environment=desktop.environment)
        harness.wait_until(lambda: window_of(desktop.environment, "changing_window"), 20, 0.1, "the yardstick")
        time.sleep(1)
        rows.append(("the yardstick shown", measure(desktop, seconds, changing.pid)))
        harness.stop_process_group(changing)
        desktop.stop()
        return desktop.name, rows
    finally:
        sandbox.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--yardstick", required=True)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--desktops", default="kwin gnome xfwm4")
    arguments = parser.parse_args()
    makers = {"kwin": kwin, "gnome": gnome_shell, "xfwm4": xfwm4}
    print("Processor time per second (ms) over %.0f s, the busy state; the desktop's cost of a window is its"
          " row less the row without it" % arguments.seconds)
    for name in arguments.desktops.split():
        try:
            desktop, rows = run_desktop(makers[name], os.path.abspath(arguments.binary),
                                        os.path.abspath(arguments.yardstick), arguments.seconds)
        except harness.HarnessError as error:
            print("%s: not measured: %s" % (name, error))
            continue
        print()
        print("%-28s %12s %12s %12s" % (desktop, "compositor", "X server", "client"))
        for label, (compositor, server, client, note) in rows:
            print("%-28s %12.1f %12.1f %12.1f%s" % (label, 1000 * compositor, 1000 * server, 1000 * client, note))
        values = dict(rows)
        shown, hidden = values["the gauge shown"], values["the gauge hidden"]
        base, yard = values["nothing more"], values["the yardstick shown"]
        gauge_cost = 1000 * (shown[0] + shown[1] - hidden[0] - hidden[1])
        yard_cost = 1000 * (yard[0] + yard[1] - base[0] - base[1])
        print("the shown gauge costs the desktop %.1f ms/s, the yardstick %.1f ms/s (budget: no more): %s"
              % (gauge_cost, yard_cost, "PASS" if gauge_cost <= yard_cost + 2 else "OVER"))


if __name__ == "__main__":
    main()
