"""Headless Wayland compositors for the end-to-end tests: KWin and GNOME
Shell, each with its own session bus, its own XWayland and folders of its
own, with a fullscreen native Wayland window over the whole screen.

Everything lives in one temporary folder: the runtime folder, HOME and every
XDG folder, and the bus's socket, so that nothing reaches the real session,
its settings or the user's home. A compositor that cannot start raises
HarnessError with its last words, and the test fails with them. Beside the standard library,
the Shell's remote desktop is driven with Debian's dbus-python (python3-dbus),
since its session lasts only as long as the connection that made it.
"""

import glob
import os
import select
import shutil
import subprocess
import tempfile
import time

import harness

WIDTH = 1280
HEIGHT = 800
START_TIMEOUT = 30.0


def bus_configuration(socket_path):
    # Anyone on this bus may own any name and call anyone: only the test,
    # the compositor and the gauge join it. No service folders, so nothing
    # is started on demand.
    return """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
""" % socket_path


def log_tail(path, lines=15):
    try:
        with open(path, encoding="utf-8", errors="replace") as source:
            return "".join(source.readlines()[-lines:])
    except FileNotFoundError:
        return ""


class Sandbox:
    """A temporary folder with a runtime folder, HOME and XDG folders, and a
    private bus daemon; stop() ends everything started in it."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="kalupa-wayland-")
        self.processes = []
        self.runtime = self.folder("runtime", 0o700)
        self.home = self.folder("home")
        self.environment = {
            "PATH": "/usr/bin:/bin",
            "LANG": "C.UTF-8",
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CONFIG_HOME": self.folder("home/.config"),
            "XDG_DATA_HOME": self.folder("home/.local/share"),
            "XDG_CACHE_HOME": self.folder("home/.cache"),
            "XDG_STATE_HOME": self.folder("home/.local/state"),
            "DBUS_SYSTEM_BUS_ADDRESS": "unix:path=" + os.path.join(self.root, "no-system-bus"),
        }
        try:
            self.bus_address = self.start_bus("session-bus")
        except BaseException:
            self.stop()
            raise
        self.environment["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address

    def folder(self, name, mode=0o755):
        path = os.path.join(self.root, name)
        os.makedirs(path, exist_ok=True)
        os.chmod(path, mode)
        return path

    def path(self, name):
        return os.path.join(self.root, name)

    def start_bus(self, name):
        """A private dbus-daemon; its address."""
        configuration = self.path(name + ".conf")
        with open(configuration, "w", encoding="utf-8") as output:
            output.write(bus_configuration(self.path(name)))
        daemon = self.start([ "dbus-daemon", "--config-file=" + configuration, "--nofork", "--print-address"],
                            name, stdout=subprocess.PIPE)
        ready, _, _ = select.select([daemon.stdout], [], [], START_TIMEOUT)
        address = daemon.stdout.readline().decode().strip() if ready else ""
        if not address:
            raise harness.HarnessError("dbus-daemon printed no address: " + log_tail(self.path(name + ".log")))
        return address

    def start(self, command, name, stdin=subprocess.DEVNULL, stdout=None, environment=None):
        """A process in its own group, its standard error (and output, unless
        piped) in NAME.log."""
        log = open(self.path(name + ".log"), "wb")
        process = subprocess.Popen(command, env=environment or self.environment, stdin=stdin,
                                   stdout=stdout if stdout is not None else log, stderr=log,
                                   start_new_session=True, cwd=self.root)
        log.close()
        self.processes.append(process)
        return process

    def bus_owner(self, name):
        """The unique name owning name on the private bus, or None."""
        result = subprocess.run(["dbus-send", "--bus=" + self.bus_address, "--print-reply", "--type=method_call",
                                 "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                 "org.freedesktop.DBus.GetNameOwner", "string:" + name],
                                env=self.environment, capture_output=True, text=True, timeout=10)
        if result.returncode != 0:
            return None
        return result.stdout.split('"')[1]

    def call(self, destination, path, method, *arguments):
        """A method call on the private bus with dbus-send; its printed reply."""
        result = subprocess.run(["dbus-send", "--bus=" + self.bus_address, "--print-reply", "--type=method_call",
                                 "--dest=" + destination, path, method, *arguments],
                                env=self.environment, capture_output=True, text=True, timeout=10)
        if result.returncode != 0:
            raise harness.HarnessError("%s failed: %s" % (method, result.stderr.strip()))
        return result.stdout

    def stop(self):
        for process in reversed(self.processes):
            harness.stop_process_group(process)
        for process in self.processes:
            if process.stdout:
                process.stdout.close()
            if process.stdin:
                process.stdin.close()
        shutil.rmtree(self.root, ignore_errors=True)


class LineReader:
    """The lines a process writes to its standard output, each waited for
    with a deadline (a buffered reader would hide lines it has read ahead)."""

    def __init__(self, stream):
        self.fd = stream.fileno()
        self.pending = b""

    def read_line(self, timeout):
        """The next line without its end, or "" once the time is up."""
        deadline = time.monotonic() + timeout
        while b"\n" not in self.pending:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return ""
            ready, _, _ = select.select([self.fd], [], [], remaining)
            if ready:
                chunk = os.read(self.fd, 4096)
                if not chunk:
                    return ""
                self.pending += chunk
        line, _, self.pending = self.pending.partition(b"\n")
        return line.decode(errors="replace").strip()


class FullscreenWindow:
    """The test's fullscreen native Wayland window; it says which clicks it got."""

    def __init__(self, sandbox, client, wayland_display):
        environment = dict(sandbox.environment, WAYLAND_DISPLAY=wayland_display)
        self.process = sandbox.start([client], "fullscreen-window", stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     environment=environment)
        self.log = sandbox.path("fullscreen-window.log")
        self.output = LineReader(self.process.stdout)
        line = self.read_line(START_TIMEOUT)
        if not line.startswith("ready "):
            raise harness.HarnessError("the fullscreen window did not show: %r %s" % (line, log_tail(self.log)))
        self.size = tuple(int(number) for number in line.split()[1:3])

        self.clicks = []
        self.pointer = None

    def read_line(self, timeout):
        return self.output.read_line(timeout)

    def take(self, timeout):
        """Takes the next report into clicks or pointer; False once the time is up."""
        line = self.read_line(timeout)
        if not line:
            return False
        fields = line.split()
        if fields[0] == "click":
            self.clicks.append((int(fields[2]), int(fields[3])))
        elif fields[0] == "at":
            self.pointer = (int(fields[1]), int(fields[2]))
        return True

    def wait_for_pointer(self, position, timeout=5.0):
        """Waits until the window has seen the pointer come to position."""
        deadline = time.monotonic() + timeout
        while self.pointer != position:
            if not self.take(deadline - time.monotonic()):
                raise harness.HarnessError("the window saw the pointer at %r, not %r" % (self.pointer, position))

    def all_clicks(self, expected, timeout=5.0):
        """Every click reported so far, (x, y) each, once expected many have
        come or the time is up, and anything that comes soon after."""
        deadline = time.monotonic() + timeout
        while len(self.clicks) < expected and self.take(deadline - time.monotonic()):
            pass
        while self.take(0.2):
            pass
        return self.clicks


class KWin:
    """A headless kwin_wayland with a rootless XWayland on a private bus.

    The installed kwin_wayland carries a file capability (cap_sys_resource)
    that root in a container may not take; a plain copy has none. The
    fake-input interface is offered only to programs that a desktop entry
    names, so the driver gets one in the sandbox's applications folder."""

    def __init__(self, sandbox, fake_pointer, width=WIDTH, height=HEIGHT):
        self.sandbox = sandbox
        installed = shutil.which("kwin_wayland", path="/usr/bin:/bin")
        if installed is None:
            raise harness.HarnessError("kwin_wayland is missing: install kwin-wayland (scripts/test does)")
        binary = sandbox.path("kwin_wayland")
        shutil.copyfile(installed, binary)
        os.chmod(binary, 0o755)
        # KWin finds the entry through KDE's service cache, which KDE
        # Frameworks 6 builds only from the applications of a menu; Plasma
        # brings one, a bare KWin none, so the sandbox has its own.
        menus = sandbox.folder("home/.config/menus")
        with open(os.path.join(menus, "applications.menu"), "w", encoding="utf-8") as menu:
            menu.write("<Menu><Name>Applications</Name><DefaultAppDirs/><Include><All/></Include></Menu>\n")
        applications = sandbox.folder("home/.local/share/applications")
        with open(os.path.join(applications, "kalupa-fake-pointer.desktop"), "w", encoding="utf-8") as entry:
            entry.write("[Desktop Entry]\nType=Application\nName=Fake pointer\nNoDisplay=true\nExec=%s\n"
                        "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n" % fake_pointer)
        self.fake_pointer = fake_pointer
        # KWin starts the programs it is given once XWayland is up, with
        # DISPLAY set to it; this one writes it down.
        self.display_file = sandbox.path("x-display")
        launcher = sandbox.path("tell-display")
        with open(launcher, "w", encoding="utf-8") as script:
            script.write('#!/bin/sh\necho "$DISPLAY" > %s.new && mv %s.new %s\n' % ((self.display_file,) * 3))
        os.chmod(launcher, 0o755)
        self.wayland_display = os.path.join(sandbox.runtime, "kwin-test")
        self.log = sandbox.path("kwin.log")
        self.process = sandbox.start([binary, "--virtual", "--xwayland", "--width", str(width), "--height",
                                      str(height), "--socket", "kwin-test", "--no-lockscreen",
                                      "--no-global-shortcuts", "--no-kactivities", launcher], "kwin")
        harness.wait_until(self._is_up, START_TIMEOUT, 0.05, "kwin_wayland to own org.kde.KWin with XWayland up")
        with open(self.display_file, encoding="utf-8") as source:
            self.display = source.read().strip()

    def _is_up(self):
        if self.process.poll() is not None:
            raise harness.HarnessError("kwin_wayland ended with status %d before it was up:\n%s"
                                       % (self.process.returncode, log_tail(self.log)))
        return os.path.exists(self.display_file) and self.sandbox.bus_owner("org.kde.KWin") is not None

    def start_pointer(self, window):
        """The fake pointer's driver; the window is not needed, as the
        driver answers once KWin has moved the pointer."""
        environment = dict(self.sandbox.environment, WAYLAND_DISPLAY=self.wayland_display)
        self.pointer = self.sandbox.start([self.fake_pointer], "fake-pointer", stdin=subprocess.PIPE,
                                          stdout=subprocess.PIPE, environment=environment)
        self.pointer_output = LineReader(self.pointer.stdout)

    def command(self, text):
        self.pointer.stdin.write((text + "\n").encode())
        self.pointer.stdin.flush()
        answer = self.pointer_output.read_line(10)
        if answer != "ok":
            raise harness.HarnessError("the fake pointer did not take %r: %s"
                                       % (text, log_tail(self.sandbox.path("fake-pointer.log"))))

    def move(self, x, y):
        self.command("move %d %d" % (x, y))

    def click(self):
        self.command("click")

    def script_loaded(self, name):
        reply = self.sandbox.call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.isScriptLoaded",
                                  "string:" + name)
        return "boolean true" in reply


class GnomeShell:
    """A headless GNOME Shell with its XWayland, on a private session bus and
    a private system bus, with the gauge's extension installed and enabled
    for the sandbox's user, in the form that this GNOME Shell loads, as the
    install chooses it: the `imports` form (shell-42) for 42 to 44, the
    module form (shell-45) for 45 and later. Settings live in a key file of
    the sandbox (GSETTINGS_BACKEND=keyfile), so no settings daemon is needed.
    The shell opens its overview at the start; it is closed, so that windows
    get the pointer."""

    def __init__(self, sandbox, extension_forms, enabled=True, width=WIDTH, height=HEIGHT):
        """extension_forms is the folder that holds the extension in each
        form, a complete kalupa-pointer@kalupa in each of its shell-42 and
        shell-45."""
        self.sandbox = sandbox
        if shutil.which("gnome-shell", path="/usr/bin:/bin") is None:
            raise harness.HarnessError("gnome-shell is missing: install gnome-shell (scripts/test does)")
        self.version = self.installed_version()
        self.extension_form = "shell-42" if self.version < 45 else "shell-45"
        extension = os.path.join(extension_forms, self.extension_form, "kalupa-pointer@kalupa")
        sandbox.environment["DBUS_SYSTEM_BUS_ADDRESS"] = sandbox.start_bus("system-bus")
        sandbox.environment["GSETTINGS_BACKEND"] = "keyfile"
        extensions = sandbox.folder("home/.local/share/gnome-shell/extensions")
        shutil.copytree(extension, os.path.join(extensions, os.path.basename(extension)))
        settings = sandbox.folder("home/.config/glib-2.0/settings")
        with open(os.path.join(settings, "keyfile"), "w", encoding="utf-8") as keyfile:
            keyfile.write("[org/gnome/shell]\nenabled-extensions=[%s]\ndisable-user-extensions=false\n"
                          % ("'%s'" % os.path.basename(extension) if enabled else ""))
        self.wayland_display = os.path.join(sandbox.runtime, "shell-test")
        self.log = sandbox.path("shell.log")
        self.process = sandbox.start(["gnome-shell", "--headless", "--wayland", "--virtual-monitor",
                                      "%dx%d" % (width, height), "--wayland-display", "shell-test",
                                      "--sm-disable"], "shell")
        self.display, self.xauthority = harness.wait_until(self._xwayland, START_TIMEOUT, 0.05,
                                                           "gnome-shell's window manager and XWayland to be up")
        self.size = (width, height)

    @staticmethod
    def installed_version():
        """The major version of the installed GNOME Shell, from the line
        gnome-shell --version prints ("GNOME Shell 43.9", "GNOME Shell 45.alpha")."""
        result = subprocess.run(["gnome-shell", "--version"], env={"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"},
                                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=30)
        words = result.stdout.split()
        if result.returncode != 0 or words[:2] != ["GNOME", "Shell"] or len(words) < 3:
            raise harness.HarnessError("gnome-shell --version named no version: %r %r"
                                       % (result.stdout, result.stderr))
        return int(words[2].split(".")[0])

    def _xwayland(self):
        """The display and authority file of the shell's XWayland, once the
        shell is up. The shell takes its name on the bus and opens its
        Wayland socket before its window manager is there, and a window
        mapped before then is never shown: nothing answers its map, so it is
        left hidden. The shell's own /org/gnome/Shell object comes once the
        window manager is there, so the shell is up once it answers for
        that."""
        if self.process.poll() is not None:
            raise harness.HarnessError("gnome-shell ended with status %d before it was up:\n%s"
                                       % (self.process.returncode, log_tail(self.log)))
        try:
            self.sandbox.call("org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties.Get",
                              "string:org.gnome.Shell", "string:ShellVersion")
        except harness.HarnessError:
            return None
        for child in self._children():
            try:
                with open("/proc/%s/cmdline" % child, "rb") as command:
                    arguments = command.read().decode(errors="replace").split("\0")
            except FileNotFoundError:
                continue
            if os.path.basename(arguments[0]) == "Xwayland" and "-auth" in arguments:
                return arguments[1], arguments[arguments.index("-auth") + 1]
        return None

    def _children(self):
        """The process ids of the shell's children, by each of its threads.
        A thread may end between the listing and the reading; it has none."""
        children = []
        for listing in glob.glob("/proc/%d/task/*/children" % self.process.pid):
            try:
                with open(listing, encoding="ascii") as source:
                    children += source.read().split()
            except (FileNotFoundError, ProcessLookupError):
                continue
        return children

    def start_pointer(self, window):
        """Drives the pointer through a RemoteDesktop session of the shell's,
        which lives as long as this connection; the window says where the
        pointer is. The pointer starts in the bottom-right corner.

        The headless shell's seat has no pointer until the session's first
        motion makes its virtual one; only then does the window ask the seat
        for its pointer, while the pointer already stands on it. GNOME Shell
        43 tells a pointer asked for there at once that it has entered;
        GNOME Shell 48 tells it nothing until the pointer next moves. So the
        pointer is nudged off the corner and back until the window has seen
        it there."""
        import dbus
        self.window = window
        self.connection = dbus.bus.BusConnection(self.sandbox.bus_address)
        service = "org.gnome.Mutter.RemoteDesktop"
        desktop = self.connection.get_object(service, "/org/gnome/Mutter/RemoteDesktop")
        path = desktop.CreateSession(dbus_interface=service)
        self.remote = dbus.Interface(self.connection.get_object(service, path), service + ".Session")
        self.remote.Start()
        self.double = dbus.Double
        # Escape closes the overview, once the shell's start-up animation is
        # over; until then it is pressed again.
        shell = self.connection.get_object("org.gnome.Shell", "/org/gnome/Shell")

        def overview_closed():
            if not shell.Get("org.gnome.Shell", "OverviewActive", dbus_interface="org.freedesktop.DBus.Properties"):
                return True
            for pressed in (True, False):
                self.remote.NotifyKeyboardKeysym(dbus.UInt32(0xFF1B), pressed)
            return False
        harness.wait_until(overview_closed, START_TIMEOUT, 0.25, "the shell's overview to close")
        # Relative moves stop at the screen's edges, so a long one reaches a
        # known place. The top-left corner is not that place: its hot corner
        # holds the pointer.
        self.remote.NotifyPointerMotionRelative(self.double(10 * self.size[0]), self.double(10 * self.size[1]))
        self.position = (self.size[0] - 1, self.size[1] - 1)
        deadline = time.monotonic() + START_TIMEOUT
        while True:
            try:
                window.wait_for_pointer(self.position, timeout=0.5)
                break
            except harness.HarnessError:
                if time.monotonic() >= deadline:
                    raise
            for step in (-1, 1):
                self.remote.NotifyPointerMotionRelative(self.double(step), self.double(step))

    def move(self, x, y):
        self.remote.NotifyPointerMotionRelative(self.double(x - self.position[0]), self.double(y - self.position[1]))
        self.position = (x, y)
        self.window.wait_for_pointer(self.position)

    def click(self):
        for pressed in (True, False):
            self.remote.NotifyPointerButton(0x110, pressed)
