"""End-to-end test harness: the real kalupa binary on a private X server.

Every test gets its own Xvfb (the server picks a free display number itself
through -displayfd, so tests run in parallel without colliding), optionally
openbox as the window manager, and a throw-away program folder holding a copy
of the binary: the program keeps its settings file, Kalupa.ini, in its own
folder, so a test never sees the settings of another run or of the user.

The program runs with a clean environment: HOME and XDG_RUNTIME_DIR point
into the test's temporary folder, and both D-Bus addresses point at sockets
that do not exist, so nothing a test does can reach the real session or the
real login manager.

Only the Python standard library is used, plus the X tools Debian ships:
xdotool, xprop, xwininfo, xrandr, xdpyinfo and ImageMagick's import. The X
server is started the way the scripts start theirs, by scripts/lib/xvfb.
"""

import argparse
import os
import re
import select
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

SCREEN_WIDTH = 1024
SCREEN_HEIGHT = 768
DEFAULT_TIMEOUT = 10.0
XVFB_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib", "xvfb")


class HarnessError(RuntimeError):
    pass


def stop_process_group(process, grace=3.0):
    """Ends a process started with start_new_session=True and everything it
    started: SIGTERM first, so a program can save its state, then SIGKILL.

    The process itself is told first and the rest of its group once it has
    ended (or the grace is half over): a program ends its own helpers in its
    own way, and one that sees them end under it may leave their files
    behind. GNOME Shell, its XWayland ended beside it, exits at once and
    leaves the lock file and socket of that display in /tmp."""
    if process is None or process.poll() is not None:
        return
    try:
        os.kill(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        process.wait(timeout=grace / 2)
    except subprocess.TimeoutExpired:
        pass
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        process.wait(timeout=grace / 2)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()


def wait_until(condition, timeout=DEFAULT_TIMEOUT, interval=0.05, what="a condition"):
    """Polls condition() until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() >= deadline:
            raise HarnessError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


class Xvfb:
    """A private X server with one 24-bit screen, started by scripts/lib/xvfb:
    it never resets, so it keeps its RandR monitors and lets a program start
    again after the display's last client has gone."""

    def __init__(self, width=SCREEN_WIDTH, height=SCREEN_HEIGHT, arguments=(), timeout=DEFAULT_TIMEOUT):
        self.width = width
        self.height = height
        self.process = None
        self.display = None
        read_end, write_end = os.pipe()
        try:
            self.process = subprocess.Popen(
                [XVFB_SCRIPT, str(write_end), "%dx%dx24" % (width, height), *arguments],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL, start_new_session=True)
            os.close(write_end)
            write_end = None
            self.display = ":" + self._read_display_number(read_end, timeout)
        except BaseException:
            self.stop()
            raise
        finally:
            if write_end is not None:
                os.close(write_end)
            os.close(read_end)

    def _read_display_number(self, read_end, timeout):
        # Xvfb writes the number followed by a newline once it accepts clients.
        text = b""
        deadline = time.monotonic() + timeout
        while not text.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise HarnessError("Xvfb did not report a display within %.1f s" % timeout)
            ready, _, _ = select.select([read_end], [], [], remaining)
            if ready:
                chunk = os.read(read_end, 64)
                if not chunk:
                    raise HarnessError("Xvfb exited before reporting a display")
                text += chunk
        number = text.strip().decode("ascii")
        if not number.isdigit():
            raise HarnessError("Xvfb reported %r as its display" % number)
        return number

    def environment(self):
        return {"DISPLAY": self.display}

    def stop(self):
        stop_process_group(self.process)
        self._remove_leftovers()

    def _remove_leftovers(self):
        """A server killed outright leaves its socket file in /tmp/.X11-unix.
        It goes once the server has ended, unless another server listens
        there by now."""
        if self.display is None or self.process is None or self.process.poll() is None:
            return
        path = "/tmp/.X11-unix/X" + self.display[1:]
        probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            probe.connect(path)
        except ConnectionRefusedError:
            try:
                os.remove(path)
            except OSError:
                pass
        except OSError:
            pass
        finally:
            probe.close()


# Debian's configuration of openbox, which it reads where the home has none.
OPENBOX_CONFIGURATION = "/etc/xdg/openbox/rc.xml"


class Openbox:
    """openbox as the window manager of a display.

    openbox sets _NET_SUPPORTING_WM_CHECK before it has finished starting, and
    a window mapped in between can be left unmanaged and unmapped, so it
    counts as up only once it has run its --startup command as well. With
    wait false it is only started, for a test of a program that starts at the
    same moment; menu is the text of a menu.xml for it to read as it starts.
    With edge_resistance false, a window it moves follows the pointer past
    other windows' and the screen's edges, as Windows' own move loop does;
    the rest of its configuration is Debian's."""

    def __init__(self, display, log_path, home, timeout=DEFAULT_TIMEOUT, wait=True, menu=None,
                 edge_resistance=True):
        self.display = display
        os.makedirs(home, exist_ok=True)
        self.ready_path = os.path.join(home, "started")
        self.log = open(log_path, "wb")
        # A home of its own, so that it reads and writes none of the user's
        # configuration or cache.
        configuration = os.path.join(home, ".config")
        if menu is not None:
            os.makedirs(os.path.join(configuration, "openbox"), exist_ok=True)
            with open(os.path.join(configuration, "openbox", "menu.xml"), "w", encoding="utf-8") as output:
                output.write(menu)
        if not edge_resistance:
            with open(OPENBOX_CONFIGURATION, encoding="utf-8") as source:
                text, found = re.subn(r"<resistance>.*?</resistance>",
                                      "<resistance><strength>0</strength>"
                                      "<screen_edge_strength>0</screen_edge_strength></resistance>",
                                      source.read(), count=1, flags=re.DOTALL)
            if not found:
                raise HarnessError("%s has no <resistance> to turn off" % OPENBOX_CONFIGURATION)
            os.makedirs(os.path.join(configuration, "openbox"), exist_ok=True)
            with open(os.path.join(configuration, "openbox", "rc.xml"), "w", encoding="utf-8") as output:
                output.write(text)
        environment = dict(tool_environment(display), HOME=home, XDG_CONFIG_HOME=configuration,
                           XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_DATA_HOME=os.path.join(home, ".local"))
        self.process = subprocess.Popen(
            ["openbox", "--sm-disable", "--startup", "touch " + shlex.quote(self.ready_path)], env=environment,
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        if not wait:
            return
        try:
            wait_until(self._is_up, timeout, 0.05, "openbox to manage the screen")
        except BaseException:
            self.stop()
            raise

    def announced(self):
        """Whether openbox has said it is the window manager (it may still be starting)."""
        if self.process.poll() is not None:
            raise HarnessError("openbox exited with status %d" % self.process.returncode)
        result = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=tool_environment(self.display),
                                capture_output=True, text=True, timeout=DEFAULT_TIMEOUT)
        return result.returncode == 0 and "window id #" in result.stdout

    def _is_up(self):
        return self.announced() and os.path.exists(self.ready_path)

    def stop(self):
        stop_process_group(self.process)
        self.log.close()


def tool_environment(display):
    """The environment for the X tools the harness runs, with the test's
    XAUTHORITY for an X server that asks for a cookie."""
    environment = {"PATH": "/usr/bin:/bin", "DISPLAY": display, "LANG": "C.UTF-8"}
    if os.environ.get("XAUTHORITY"):
        environment["XAUTHORITY"] = os.environ["XAUTHORITY"]
    return environment


class ProgramFolder:
    """A throw-away folder holding a copy of the program, and beside it a home
    folder and a private runtime folder for it."""

    def __init__(self, binary, skins=()):
        self.root = tempfile.mkdtemp(prefix="kalupa-e2e-")
        self.folder = os.path.join(self.root, "program")
        self.home = os.path.join(self.root, "home")
        self.runtime = os.path.join(self.root, "runtime")
        os.mkdir(self.folder)
        os.mkdir(self.home)
        os.mkdir(self.runtime, 0o700)
        os.chmod(self.runtime, 0o700)
        self.binary = os.path.join(self.folder, os.path.basename(binary))
        shutil.copy2(binary, self.binary)
        for skin in skins:
            shutil.copy2(skin, self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def write_text(self, name, text):
        with open(self.path(name), "w", encoding="utf-8", newline="") as output:
            output.write(text)

    def read_text(self, name):
        with open(self.path(name), encoding="utf-8", errors="replace", newline="") as source:
            return source.read()

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def program_environment(folder, display, extra_environment=None):
    """The clean environment a program of a ProgramFolder runs with on a
    display; a value of None in extra_environment leaves a variable out."""
    environment = {
        "PATH": "/usr/bin:/bin",
        "DISPLAY": display,
        "HOME": folder.home,
        "XDG_RUNTIME_DIR": folder.runtime,
        "QT_QPA_PLATFORM": "xcb",
        "LANG": "C.UTF-8",
        # What a program puts in a temporary folder (Qt its runtime folder,
        # where it is given none) goes with the test's folder.
        "TMPDIR": folder.root,
        "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(folder.runtime, "no-session-bus"),
        "DBUS_SYSTEM_BUS_ADDRESS": "unix:path=" + os.path.join(folder.runtime, "no-system-bus"),
    }
    environment.update(extra_environment or {})
    return {key: value for key, value in environment.items() if value is not None}


class Program:
    """The program running from a ProgramFolder on a display."""

    def __init__(self, folder, display, arguments=(), extra_environment=None, name="kalupa", prefix=(),
                 binary=None):
        self.folder = folder
        self.display = display
        self.log_path = os.path.join(folder.root, name + ".log")
        self.log = open(self.log_path, "wb")
        environment = program_environment(folder, display, extra_environment)
        # prefix runs the program through another command, such as setpriv
        # to run it as another user; binary is another path to the program
        # in the folder.
        self.process = subprocess.Popen(
            [*prefix, binary or folder.binary, *arguments], cwd=folder.folder, env=environment,
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)

    def running(self):
        return self.process.poll() is None

    def log_text(self):
        self.log.flush()
        with open(self.log_path, encoding="utf-8", errors="replace") as source:
            return source.read()

    def stop(self, grace=3.0):
        stop_process_group(self.process, grace)
        self.log.close()
        return self.process.returncode

    def wait(self, timeout=DEFAULT_TIMEOUT):
        """The exit status once the program has ended by itself or on a
        signal; the log stays open, so log_text() still reads it."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError("the program still runs after %.1f s" % timeout) from None

    def send_signal(self, number):
        self.process.send_signal(number)

    def memory_kilobytes(self):
        """VmRSS (resident now) and VmHWM (the most it has been resident) of
        the process, in kB."""
        with open("/proc/%d/status" % self.process.pid, encoding="ascii", errors="replace") as source:
            fields = dict(line.split(":", 1) for line in source if ":" in line)
        return {key: int(fields[key].split()[0]) for key in ("VmRSS", "VmHWM")}


class Geometry:
    def __init__(self, x, y, width, height):
        self.x, self.y, self.width, self.height = x, y, width, height

    def __repr__(self):
        return "Geometry(x=%d, y=%d, width=%d, height=%d)" % (self.x, self.y, self.width, self.height)


def window_attributes(display, window):
    """The "name: value" lines of xwininfo for the window, as a dictionary.

    xwininfo also looks at the window's ancestors and the window manager's
    frame around it, which come and go as the window is hidden and shown; a
    reading cut short by one of them vanishing is taken again."""
    deadline = time.monotonic() + DEFAULT_TIMEOUT
    while True:
        result = subprocess.run(["xwininfo", "-id", str(window)], env=tool_environment(display),
                                capture_output=True, text=True, timeout=DEFAULT_TIMEOUT)
        if result.returncode == 0:
            break
        if time.monotonic() >= deadline:
            raise HarnessError("xwininfo could not read window %d: %s" % (window, result.stderr.strip()))
        time.sleep(0.02)
    return dict((key.strip(), value.strip()) for key, value in re.findall(r"^\s*([A-Za-z -]+):[ \t]*(.*)$",
                                                                          result.stdout, re.MULTILINE))


def window_geometry(display, window):
    """The window's inside: its position on the screen (absolute, so a
    window manager's frame does not shift it) and its size."""
    attributes = window_attributes(display, window)
    try:
        return Geometry(*(int(attributes[key]) for key in ("Absolute upper-left X", "Absolute upper-left Y",
                                                            "Width", "Height")))
    except (KeyError, ValueError):
        raise HarnessError("could not read the geometry from xwininfo: %r" % attributes) from None


def map_state(display, window):
    """"IsViewable", "IsUnMapped" or "IsUnviewable"."""
    return window_attributes(display, window)["Map State"]


def window_property(display, window, name):
    result = subprocess.run(["xprop", "-id", str(window), name], env=tool_environment(display),
                            capture_output=True, text=True, timeout=DEFAULT_TIMEOUT)
    return result.stdout.strip()


def window_atoms(display, window, name):
    """The atom names an ATOM-list property of the window holds, as a set."""
    _, _, values = window_property(display, window, name).partition(" = ")
    return {value.strip() for value in values.split(",") if value.strip()}


def active_window(display):
    """The window the window manager has made active (_NET_ACTIVE_WINDOW), or None."""
    result = subprocess.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"], env=tool_environment(display),
                            capture_output=True, text=True, timeout=DEFAULT_TIMEOUT)
    match = re.search(r"window id # (0x[0-9a-fA-F]+)", result.stdout)
    return int(match.group(1), 16) or None if match else None


class WindowManagerMarker:
    """A window of its own (an xclock) whose state the window manager is asked
    to change, to learn when it has dealt with what came before: the window
    manager handles requests in the order they reach the X server, so once
    the change shows, every request made earlier has been handled. A test
    that asks for something that must not happen looks only after that."""

    def __init__(self, session):
        self.display = session.display
        session.start_helper(["xclock", "-geometry", "60x60+700+100"])
        self.window = wait_for_window(self.display, classname="xclock")
        self.above = False

    def wait(self):
        self.above = not self.above
        subprocess.run(["wmctrl", "-i", "-r", str(self.window), "-b", ("add" if self.above else "remove") + ",above"],
                       env=tool_environment(self.display), capture_output=True, timeout=DEFAULT_TIMEOUT, check=True)
        wait_until(lambda: ("_NET_WM_STATE_ABOVE" in window_atoms(self.display, self.window, "_NET_WM_STATE"))
                   == self.above, what="the window manager to catch up")


class Image:
    """An RGB picture read from a binary PPM."""

    def __init__(self, width, height, data):
        self.width = width
        self.height = height
        self.data = data

    @classmethod
    def from_ppm(cls, blob):
        # "P6", width, height and the largest value, separated by white space
        # (comments allowed), then one white-space byte and the pixels.
        tokens = []
        position = 0
        while len(tokens) < 4:
            while blob[position:position + 1].isspace():
                position += 1
            if blob[position:position + 1] == b"#":
                position = blob.index(b"\n", position) + 1
                continue
            start = position
            while not blob[position:position + 1].isspace():
                position += 1
            tokens.append(blob[start:position])
        position += 1
        if tokens[0] != b"P6" or int(tokens[3]) != 255:
            raise HarnessError("not an 8-bit binary PPM: %r" % tokens)
        width, height = int(tokens[1]), int(tokens[2])
        data = blob[position:position + width * height * 3]
        if len(data) != width * height * 3:
            raise HarnessError("PPM of %dx%d holds only %d bytes" % (width, height, len(data)))
        return cls(width, height, data)

    @classmethod
    def from_file(cls, path):
        result = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True,
                                timeout=DEFAULT_TIMEOUT, check=True)
        return cls.from_ppm(result.stdout)

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError("pixel (%d, %d) outside %dx%d" % (x, y, self.width, self.height))
        offset = (y * self.width + x) * 3
        return tuple(self.data[offset:offset + 3])

    def crop(self, x, y, width, height):
        if x < 0 or y < 0 or x + width > self.width or y + height > self.height:
            raise HarnessError("crop %dx%d+%d+%d outside %dx%d" % (width, height, x, y, self.width, self.height))
        rows = [self.data[((y + row) * self.width + x) * 3:((y + row) * self.width + x + width) * 3]
                for row in range(height)]
        return Image(width, height, b"".join(rows))

    def to_ppm(self):
        return b"P6\n%d %d\n255\n" % (self.width, self.height) + bytes(self.data)

    def save_png(self, path):
        subprocess.run(["convert", "ppm:-", "png:" + path], input=self.to_ppm(), timeout=DEFAULT_TIMEOUT,
                       check=True)


def screenshot(display):
    """The whole screen as an Image."""
    result = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=tool_environment(display),
                            capture_output=True, timeout=DEFAULT_TIMEOUT)
    if result.returncode != 0:
        raise HarnessError("import failed: " + result.stderr.decode(errors="replace"))
    return Image.from_ppm(result.stdout)


def window_image(display, window):
    """What the window shows, cut out of a screenshot of the whole screen, so
    that whatever covers it shows too, as a person would see it."""
    geometry = window_geometry(display, window)
    return screenshot(display).crop(geometry.x, geometry.y, geometry.width, geometry.height)


def run_probe(probe, display):
    """The four figures "system gdi user memory" the probe reads on display."""
    result = subprocess.run([probe], env=tool_environment(display), capture_output=True, text=True,
                            timeout=DEFAULT_TIMEOUT)
    if result.returncode != 0:
        raise HarnessError("%s failed with %d: %s" % (probe, result.returncode, result.stderr))
    fields = result.stdout.split()
    if len(fields) != 4 or not all(re.fullmatch(r"-?\d+", field) for field in fields):
        raise HarnessError("unexpected probe output %r" % result.stdout)
    return [int(field) for field in fields]


WHITE = (255, 255, 255)
BAR_FILL = (128, 128, 255)
BAR_BORDER = (192, 192, 255)


def bar_length_bounds(image, left, top, height=4, background=WHITE):
    """The bounds (shortest, longest) of the length of the bar whose left end
    is at (left, top), in pixels.

    A column belongs to the bar when its pixels that are exactly a bar colour
    or the background are all bar colours, and to the background when they are
    all background. The bar's texts are drawn over it, and a column whose
    every pixel is covered by a glyph says nothing, so the bar's end can lie
    anywhere between the last column seen as bar and the first seen as
    background."""
    last_bar = left - 1
    first_background = image.width
    for x in range(left, image.width):
        column = [image.pixel(x, top + row) for row in range(height)]
        known = [pixel for pixel in column if pixel in (BAR_FILL, BAR_BORDER, background)]
        if not known:
            continue
        if all(pixel == background for pixel in known):
            first_background = x
            break
        last_bar = x
    return last_bar - left + 1, first_background - left


def xdotool(display, *arguments, timeout=DEFAULT_TIMEOUT):
    """Runs xdotool on the display; its output."""
    result = subprocess.run(["xdotool", *(str(argument) for argument in arguments)], env=tool_environment(display),
                            capture_output=True, text=True, timeout=timeout)
    if result.returncode != 0:
        raise HarnessError("xdotool %s failed: %s" % (" ".join(map(str, arguments)), result.stderr.strip()))
    return result.stdout


def move_pointer(display, x, y):
    xdotool(display, "mousemove", x, y)


def drag(display, start, travel, steps=10, pause=0.03, release=True):
    """Presses the left button at start and moves the pointer by travel in
    steps, with short pauses, as a person would, then lets go (unless
    release is false: then the button stays down)."""
    x, y = start
    move_pointer(display, x, y)
    time.sleep(pause)
    xdotool(display, "mousedown", 1)
    time.sleep(pause)
    for step in range(1, steps + 1):
        move_pointer(display, x + travel[0] * step // steps, y + travel[1] * step // steps)
        time.sleep(pause)
    if release:
        xdotool(display, "mouseup", 1)


def wait_for_line(stream, wanted, timeout=DEFAULT_TIMEOUT):
    """Reads a helper's lines until one that starts with wanted; the lines
    before it. The stream is unbuffered, so that what select says of it is
    what is left to read."""
    before = []
    deadline = time.monotonic() + timeout
    while True:
        remaining = deadline - time.monotonic()
        if remaining <= 0 or not select.select([stream], [], [], remaining)[0]:
            raise HarnessError("no line %r within %.1f s, only %r" % (wanted, timeout, before))
        raw = stream.readline()
        if not raw:
            raise HarnessError("the helper ended without %r, after %r" % (wanted, before))
        line = raw.decode(errors="replace").rstrip("\n")
        if line.startswith(wanted):
            return before
        before.append(line)


def double_click(display, x, y):
    move_pointer(display, x, y)
    xdotool(display, "click", "--repeat", 2, "--delay", 80, 1)


def visible_windows(display, classname=None, name=None):
    """The ids of the visible windows with that WM_CLASS instance (or title)
    at this moment, without waiting for one."""
    if (classname is None) == (name is None):
        raise ValueError("give either classname or name")
    key, value = ("--classname", classname) if classname is not None else ("--name", name)
    deadline = time.monotonic() + DEFAULT_TIMEOUT
    while True:
        result = subprocess.run(["xdotool", "search", "--onlyvisible", key, "^%s$" % re.escape(value)],
                                env=tool_environment(display), capture_output=True, text=True,
                                timeout=DEFAULT_TIMEOUT)
        # A window destroyed while xdotool walks the tree (a menu or another
        # program's window closing) ends its search with an X error: the
        # answer is then incomplete, not empty, and the search is made again.
        if "X Error" not in result.stderr:
            return [int(line) for line in result.stdout.split()]
        if time.monotonic() >= deadline:
            raise HarnessError("xdotool could not search the windows: " + result.stderr.strip())
        time.sleep(0.02)


def input_focus(display):
    """The top-level window that has the keyboard focus, or None when no
    client window has it."""
    result = subprocess.run(["xdotool", "getwindowfocus"], env=tool_environment(display), capture_output=True,
                            text=True, timeout=DEFAULT_TIMEOUT)
    text = result.stdout.strip()
    return int(text) if result.returncode == 0 and text.isdigit() else None


def wait_for_window(display, classname=None, name=None, timeout=DEFAULT_TIMEOUT, known=()):
    """The one visible window with that WM_CLASS instance (or title) that is
    not among known, once there is one."""
    def new_windows():
        return [window for window in visible_windows(display, classname, name) if window not in known]
    windows = wait_until(new_windows, timeout, what="a new visible window %r" % (classname or name))
    if len(windows) != 1:
        raise HarnessError("expected one new window, found %r" % windows)
    return windows[0]


def read_profile(path):
    """A profile file as {section: {key: value}}, names as written; None
    when the file does not exist."""
    try:
        with open(path, encoding="utf-8", errors="replace", newline="") as source:
            lines = source.read().splitlines()
    except FileNotFoundError:
        return None
    sections = {}
    current = None
    for line in lines:
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1], {})
        elif "=" in line and current is not None:
            key, _, value = line.partition("=")
            current[key.strip()] = value.strip()
    return sections


def setting(folder, key, section="Kalupa"):
    """One value of the program's Kalupa.ini, or None."""
    sections = read_profile(folder.path("Kalupa.ini")) or {}
    return sections.get(section, {}).get(key)


def xrandr_query(environment):
    """What xrandr --query prints, and the names of the connected outputs
    (Xvfb has one)."""
    query = subprocess.run(["xrandr", "--query"], env=environment, capture_output=True, text=True,
                           timeout=DEFAULT_TIMEOUT, check=True)
    outputs = re.findall(r"^(\S+) connected", query.stdout, re.MULTILINE)
    if not outputs:
        raise HarnessError("xrandr lists no connected output:\n" + query.stdout)
    return query.stdout, outputs


def set_monitors(display, monitors):
    """Divides the X screen into RandR monitors, each (name, x, y, width,
    height, primary): the way to give Xvfb several heads side by side (its
    own +xinerama puts every screen at 0,0). The first monitor takes the
    screen's one output, so no monitor of the whole screen is left beside
    them."""
    environment = tool_environment(display)
    _, outputs = xrandr_query(environment)
    for index, (name, left, top, width, height, primary) in enumerate(monitors):
        # width/millimetres x height/millimetres + x + y, at 96 dots per inch.
        geometry = "%d/%dx%d/%d+%d+%d" % (width, width * 254 // 960, height, height * 254 // 960, left, top)
        subprocess.run(["xrandr", "--setmonitor", ("*" if primary else "") + name, geometry,
                        outputs[0] if index == 0 else "none"],
                       env=environment, capture_output=True, text=True, timeout=DEFAULT_TIMEOUT, check=True)


def remove_monitor(display, name):
    """Takes a monitor of set_monitors away, as unplugging it would."""
    subprocess.run(["xrandr", "--delmonitor", name], env=tool_environment(display), capture_output=True, text=True,
                   timeout=DEFAULT_TIMEOUT, check=True)


def set_resolution(display, width, height):
    """Changes the X screen's resolution to width x height, at most the size
    Xvfb started with: a mode of that size for the screen's one output, and
    the screen made that size with it."""
    environment = tool_environment(display)
    listing, outputs = xrandr_query(environment)
    mode = "%dx%d" % (width, height)
    if not re.search(r"^\s+%s\s" % re.escape(mode), listing, re.MULTILINE):
        # A mode line: name, clock, then the horizontal and vertical timings,
        # of which Xvfb only uses the visible size.
        for command in (["--newmode", mode, "0", str(width), "0", "0", "0", str(height), "0", "0", "0"],
                        ["--addmode", outputs[0], mode]):
            subprocess.run(["xrandr", *command], env=environment, capture_output=True, text=True,
                           timeout=DEFAULT_TIMEOUT, check=True)
    subprocess.run(["xrandr", "--output", outputs[0], "--mode", mode, "--fb", mode], env=environment,
                   capture_output=True, text=True, timeout=DEFAULT_TIMEOUT, check=True)


def xinerama_heads(display):
    """The heads xdpyinfo lists, each (x, y, width, height)."""
    result = subprocess.run(["xdpyinfo", "-ext", "XINERAMA"], env=tool_environment(display), capture_output=True,
                            text=True, timeout=DEFAULT_TIMEOUT, check=True)
    return [(int(x), int(y), int(width), int(height))
            for width, height, x, y in re.findall(r"head #\d+: (\d+)x(\d+) @ (\d+),(\d+)", result.stdout)]


def failure_folder():
    """Where a failing test leaves its screenshots: the test's working folder
    (CTest runs it in the build tree)."""
    folder = os.path.join(os.getcwd(), "e2e-failures")
    os.makedirs(folder, exist_ok=True)
    return folder


class Session:
    """One test's world: an X server, optionally openbox, a program folder.

        with Session(binary, window_manager=True) as session:
            program = session.start()
            window = session.find_window()
    """

    def __init__(self, binary, window_manager=False, skins=(), screen=(SCREEN_WIDTH, SCREEN_HEIGHT),
                 xvfb_arguments=(), display=None):
        self.binary = binary
        # An X server that is already there (display) instead of one of the
        # session's own: the one a Wine prefix runs its desktop on.
        self.given_display = display
        self.window_manager = window_manager
        self.skins = skins
        self.screen = screen
        self.xvfb_arguments = xvfb_arguments
        self.xvfb = None
        self.openbox = None
        self.folder = None
        self.programs = []
        self.helpers = []

    def __enter__(self):
        try:
            self.folder = ProgramFolder(self.binary, self.skins)
            if self.given_display is None:
                self.xvfb = Xvfb(*self.screen, arguments=self.xvfb_arguments)
            if self.window_manager:
                self.start_window_manager()
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        return self

    @property
    def display(self):
        return self.given_display if self.given_display is not None else self.xvfb.display

    def start_window_manager(self, wait=True, menu=None, edge_resistance=True):
        """openbox on the session's X server (its own or the one it was
        given), stopped with the session; with wait false it may still be
        starting on return."""
        self.openbox = Openbox(self.display, os.path.join(self.folder.root, "openbox.log"),
                               os.path.join(self.folder.root, "openbox-home"), wait=wait, menu=menu,
                               edge_resistance=edge_resistance)
        return self.openbox

    def start(self, arguments=(), extra_environment=None, prefix=(), binary=None):
        program = Program(self.folder, self.display, arguments, extra_environment,
                          name="kalupa-%d" % len(self.programs), prefix=prefix, binary=binary)
        self.programs.append(program)
        return program

    def start_helper(self, command, extra_environment=None, stdout=subprocess.DEVNULL):
        """Another X client on the display, stopped with the session. Its
        output is read unbuffered, a line at a time (see wait_for_line)."""
        environment = dict(tool_environment(self.display), **(extra_environment or {}))
        helper = subprocess.Popen(command, env=environment, stdin=subprocess.DEVNULL, stdout=stdout,
                                  stderr=subprocess.DEVNULL, start_new_session=True, bufsize=0)
        self.helpers.append(helper)
        return helper

    def find_window(self, classname="kalupa", timeout=DEFAULT_TIMEOUT):
        return wait_for_window(self.display, classname=classname, timeout=timeout)

    def logs(self):
        return "\n".join("--- %s\n%s" % (os.path.basename(p.log_path), p.log_text()) for p in self.programs)

    def __exit__(self, exc_type, exc, traceback):
        if exc_type is not None and self.programs:
            sys.stderr.write("Program output:\n" + self.logs() + "\n")
        for program in self.programs:
            program.stop()
        for helper in self.helpers:
            stop_process_group(helper)
        if self.openbox is not None:
            self.openbox.stop()
        if self.xvfb is not None:
            self.xvfb.stop()
        if self.folder is not None:
            self.folder.remove()
        return False


# The command-line options of the running test: --binary (the program),
# --probe (kalupa_reading_probe), --skins (a folder of skins), --tests
# (GoogleTest programs, any number) and --clients (the folder of the test's
# Wayland clients), set by main().
options = None


def parse_arguments(argv):
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--binary")
    parser.add_argument("--probe")
    parser.add_argument("--skins")
    # GoogleTest programs of the build, for tests that run some of their cases.
    parser.add_argument("--tests", action="append", default=[])
    parser.add_argument("--clients")
    parsed, rest = parser.parse_known_args(argv)
    for name in ("binary", "probe"):
        value = getattr(parsed, name)
        if value is not None and not (os.path.isfile(value) and os.access(value, os.X_OK)):
            parser.error("--%s %s is not an executable file" % (name, value))
    return parsed, rest


def main():
    """Runs the unittest cases of the calling script with the harness's
    options in harness.options; unknown arguments go to unittest."""
    global options
    options, rest = parse_arguments(sys.argv[1:])
    unittest.main(module="__main__", argv=[sys.argv[0], *rest], verbosity=2)
