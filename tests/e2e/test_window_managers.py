"""What a window manager decides for the gauge, the same under every window
manager the README names, and with none where the program does that part
itself: the gauge and its About box can be dragged and stay where they are
let go; an edge that shows the gauge again leaves the keyboard with the
program the user types into, while a click on the gauge makes it active;
its place round-trips from start to start with no creep, and it is drawn
with no title bar or border; it stays above other windows, also above an
active full-screen one and after an edge showed it again; and no one can
resize, maximise or minimise the gauge, its About box or a message box.

One window manager a run (--window-manager NAME, or "none"), each on an X
server of its own, so that CTest runs them side by side."""

import os
import signal
import subprocess
import sys
import time
import unittest

import harness

TWIPS_PER_PIXEL = 15
PLACE = (300, 300)
SETTINGS = "[Kalupa]\r\nX=%d\r\nY=%d\r\n" % (PLACE[0] * TWIPS_PER_PIXEL, PLACE[1] * TWIPS_PER_PIXEL)
GAUGE_SIZE = (111, 55)
ABOUT_SIZE = (181, 43)
MIDDLE = (512, 200)
EDGE = (0, 200)
# Long enough for dozens of the gauge's 10 ms looks at the pointer, and for
# a window manager to have dealt with a request it is to refuse.
REST = 0.4
TERMINAL_COLOUR = (0, 255, 0)
TYPED = "typed while the gauge shows"

# name: the command, whether it needs a session bus, and what it is to keep.
# A window manager gets a home of its own, so it reads none of the user's
# configuration.
WINDOW_MANAGERS = {
    "none": None,
    "openbox": (["openbox", "--sm-disable"], False),
    "xfwm4": (["xfwm4", "--compositor=off", "--sm-client-disable"], True),
    "fluxbox": (["fluxbox"], False),
    "icewm": (["icewm"], False),
    "i3": (["i3", "-c", "{home}/i3.config"], False),
    "fvwm": (["fvwm"], False),
    "metacity": (["metacity"], True),
    "marco": (["marco"], True),
    "kwin_x11": (["kwin_x11"], True),
    "mutter": (["mutter", "--x11"], True),
}
WINDOW_MANAGER = None


def pop_window_manager_argument():
    global WINDOW_MANAGER
    if "--window-manager" in sys.argv:
        index = sys.argv.index("--window-manager")
        WINDOW_MANAGER = sys.argv[index + 1]
        del sys.argv[index:index + 2]
    if WINDOW_MANAGER not in WINDOW_MANAGERS:
        sys.exit("give --window-manager, one of " + ", ".join(WINDOW_MANAGERS))


def top_level(display, window):
    """The box of the child of the root window that holds the window: the
    window manager's frame, or the window itself where it has none."""
    current = window
    while True:
        result = subprocess.run(["xwininfo", "-id", str(current), "-tree"], env=harness.tool_environment(display),
                                capture_output=True, text=True, timeout=harness.DEFAULT_TIMEOUT)
        root = parent = None
        for line in result.stdout.splitlines():
            if "Root window id:" in line:
                root = int(line.split()[3], 16)
            elif "Parent window id:" in line:
                parent = int(line.split()[3], 16)
        if parent is None or parent == root:
            return harness.window_geometry(display, current)
        current = parent


def about_boxes(display):
    """The gauge's visible About boxes. Mutter 44 and later draw the frames in a
    client of their own, which gives each frame its window's title, so the
    title alone finds the frame too."""
    return [window for window in harness.visible_windows(display, name="About...")
            if '"kalupa"' in harness.window_property(display, window, "WM_CLASS")]


class WindowManagerTest(unittest.TestCase):
    def setUp(self):
        self.session = harness.Session(harness.options.binary).__enter__()
        self.addCleanup(self.session.__exit__, None, None, None)
        self.display = self.session.display
        self.managed = WINDOW_MANAGER != "none"
        if self.managed:
            self.start_window_manager()
        self.session.folder.write_text("Kalupa.ini", SETTINGS)

    def start_window_manager(self):
        command, needs_bus = WINDOW_MANAGERS[WINDOW_MANAGER]
        home = os.path.join(self.session.folder.root, "wm-home")
        os.makedirs(home)
        with open(os.path.join(home, "i3.config"), "w", encoding="utf-8") as config:
            config.write("font pango:monospace 8\n")
        command = [part.format(home=home) for part in command]
        if needs_bus:
            command = ["dbus-run-session", "--"] + command
        environment = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                       "XDG_CACHE_HOME": os.path.join(home, ".cache"), "XDG_DATA_HOME": os.path.join(home, ".local"),
                       "XDG_RUNTIME_DIR": self.session.folder.runtime}
        self.session.start_helper(command, extra_environment=environment)

        def announced():
            result = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                    env=harness.tool_environment(self.display), capture_output=True, text=True,
                                    timeout=harness.DEFAULT_TIMEOUT)
            return "window id #" in result.stdout
        harness.wait_until(announced, timeout=20, what="%s to manage the screen" % WINDOW_MANAGER)
        # The window manager runs its event loop once it manages a window.
        self.start_terminal()

    def start_terminal(self):
        """An xterm that writes the first line typed into it to a file, made the active window."""
        self.typed_path = os.path.join(self.session.folder.root, "typed-%d.txt" % len(self.session.helpers))
        known = harness.visible_windows(self.display, classname="xterm")
        self.session.start_helper(["xterm", "-bg", "#00ff00", "-geometry", "60x10+480+360", "-e", "sh", "-c",
                                   'read line && printf %s "$line" > "$0"; sleep 60', self.typed_path])
        self.terminal = harness.wait_for_window(self.display, classname="xterm", known=known, timeout=20)
        self.activate(self.terminal)

    def activate(self, window):
        """Makes the window active. A window manager still taking a window it
        has just been shown (fluxbox on a busy machine) drops a request to
        activate it, so the request is made again until it is taken."""
        deadline = time.monotonic() + 10

        def active():
            for _ in range(10):
                if harness.input_focus(self.display) == window:
                    return True
                time.sleep(0.05)
            if time.monotonic() < deadline:
                harness.xdotool(self.display, "windowactivate", window)
            return False
        harness.xdotool(self.display, "windowactivate", window)
        harness.wait_until(active, timeout=12, what="window %d to have the keyboard" % window)

    def start_gauge(self):
        self.program = self.session.start()
        self.window = self.session.find_window()
        return self.window

    def position(self, window=None):
        geometry = harness.window_geometry(self.display, window or self.window)
        return geometry.x, geometry.y

    def wait_for_position(self, expected, window=None, what="the window's place"):
        try:
            harness.wait_until(lambda: self.position(window) == expected, timeout=5, what=what)
        except harness.HarnessError:
            pass
        self.assertEqual(self.position(window), expected, what)

    def toggle_at_edge(self, state):
        harness.move_pointer(self.display, *MIDDLE)
        time.sleep(REST)
        harness.move_pointer(self.display, *EDGE)
        harness.wait_until(lambda: harness.map_state(self.display, self.window) == state, timeout=5,
                           what="the gauge's map state %s" % state)
        harness.move_pointer(self.display, *MIDDLE)

    def open_about(self):
        left, top = self.position()
        harness.move_pointer(self.display, left + 2, top + 27)
        harness.xdotool(self.display, "click", 3)
        harness.wait_for_window(self.display, classname="kalupa", timeout=5, known=[self.window])
        harness.xdotool(self.display, "key", "a")
        boxes = harness.wait_until(lambda: about_boxes(self.display), timeout=5, what="the About box")
        self.assertEqual(len(boxes), 1, "one About box")
        return boxes[0]

    def covered_share(self):
        """How much of the gauge shows the terminal's colour, as a person sees the screen."""
        image = harness.window_image(self.display, self.window)
        pixels = [image.pixel(x, y) for x in range(0, image.width, 4) for y in range(0, image.height, 4)]
        return sum(pixel == TERMINAL_COLOUR for pixel in pixels) / len(pixels)

    def test_the_gauge_and_its_about_box_are_dragged_and_stay_where_let_go(self):
        self.start_gauge()
        start = self.position()
        harness.drag(self.display, (start[0] + 2, start[1] + 27), (90, 60))
        self.wait_for_position((start[0] + 90, start[1] + 60), what="the gauge where it was let go")
        time.sleep(REST)
        self.assertEqual(self.position(), (start[0] + 90, start[1] + 60), "and it stays there")
        if not self.managed:
            return
        about = self.open_about()
        client = harness.window_geometry(self.display, about)
        frame = top_level(self.display, about)
        self.assertGreater(client.y - frame.y, 4, "the About box has a title bar to drag")
        # By the middle of the title bar, away from the buttons at its ends
        # (KWin's and icewm's window menu sit at its left), to a place away
        # from every edge a window manager snaps to, at a person's pace: KWin
        # takes no move of a title bar from a flick.
        harness.drag(self.display, (client.x + client.width // 2, (frame.y + client.y) // 2), (-150, -150), steps=20,
                     pause=0.1)
        harness.wait_until(lambda: self.position(about)[0] <= client.x - 130 and self.position(about)[1] <= client.y - 130,
                           timeout=5, what="the About box dragged")
        let_go = self.position(about)
        time.sleep(REST)
        self.assertEqual(self.position(about), let_go, "the About box stays where it was let go")
        harness.xdotool(self.display, "key", "Return")

    def test_an_edge_shows_the_gauge_without_the_keyboard_and_a_click_makes_it_active(self):
        if not self.managed:
            self.skipTest("with no window manager the keyboard follows the pointer")
        self.start_gauge()
        self.activate(self.terminal)
        for state in ("IsUnMapped", "IsViewable"):
            self.toggle_at_edge(state)
        time.sleep(REST)
        self.assertEqual(harness.input_focus(self.display), self.terminal, "the terminal keeps the keyboard")
        harness.xdotool(self.display, "type", "--delay", 20, TYPED)
        harness.xdotool(self.display, "key", "Return")
        harness.wait_until(lambda: os.path.exists(self.typed_path), timeout=5, what="the terminal to get the line")
        with open(self.typed_path, encoding="utf-8") as source:
            self.assertEqual(source.read(), TYPED)
        left, top = self.position()
        harness.move_pointer(self.display, left + 2, top + 27)
        time.sleep(REST)
        harness.xdotool(self.display, "click", 1)
        harness.wait_until(lambda: harness.input_focus(self.display) == self.window, timeout=5,
                           what="the gauge to take the keyboard at a click")

    def test_the_place_round_trips_with_no_creep_and_no_frame(self):
        for start in range(3):
            with self.subTest(start=start):
                self.start_gauge()
                self.wait_for_position(PLACE, what="the saved place")
                frame = top_level(self.display, self.window)
                self.assertEqual((frame.x, frame.y, frame.width, frame.height), PLACE + GAUGE_SIZE,
                                 "no title bar or border")
                self.program.send_signal(signal.SIGTERM)
                self.assertEqual(self.program.wait(), 0, self.program.log_text())
                saved = tuple(int(harness.setting(self.session.folder, key)) for key in ("X", "Y"))
                self.assertEqual(saved, (PLACE[0] * TWIPS_PER_PIXEL, PLACE[1] * TWIPS_PER_PIXEL))

    def test_the_gauge_stays_above_also_an_active_full_screen_window(self):
        if not self.managed:
            self.skipTest("with no window manager nothing stacks the windows")
        self.start_gauge()
        terminal = self.terminal
        harness.xdotool(self.display, "windowmove", terminal, PLACE[0] - 20, PLACE[1] - 20)
        with self.subTest(check="above a raised window"):
            if WINDOW_MANAGER == "kwin_x11":
                self.skipTest("KWin 5.27 stacks a window raised within a second or so of the gauge appearing (longer "
                              "on a busy machine) above the gauge on the screen, while its own "
                              "_NET_CLIENT_LIST_STACKING puts the gauge on top; so it did before the window types were "
                              "chosen per window manager, with the toolbar and the utility type alike, and waiting for "
                              "the gauge to come back above and raising again was tried")
            harness.xdotool(self.display, "windowraise", terminal)
            self.activate(terminal)
            time.sleep(REST)
            self.assertLess(self.covered_share(), 0.05, "above a raised window")
        subprocess.run(["wmctrl", "-i", "-r", str(terminal), "-b", "add,fullscreen"],
                       env=harness.tool_environment(self.display), capture_output=True, timeout=10, check=True)
        harness.wait_until(lambda: "_NET_WM_STATE_FULLSCREEN" in harness.window_atoms(
            self.display, terminal, "_NET_WM_STATE"), timeout=5, what="the terminal full screen")
        self.activate(terminal)
        harness.wait_until(lambda: self.covered_share() < 0.05, timeout=5,
                           what="the gauge above the active full-screen window")
        for state in ("IsUnMapped", "IsViewable"):
            self.toggle_at_edge(state)
        harness.wait_until(lambda: self.covered_share() < 0.05, timeout=5,
                           what="the gauge above it when an edge showed it again")
        self.assertEqual(harness.input_focus(self.display), terminal, "the full-screen window keeps the keyboard")

    def unchanged(self, window, size):
        geometry = harness.window_geometry(self.display, window)
        states = harness.window_atoms(self.display, window, "_NET_WM_STATE")
        return ((geometry.width, geometry.height) == size and harness.map_state(self.display, window) == "IsViewable"
                and not states & {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
                                  "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN"})

    def check_kept_as_it_is(self, window, size, what):
        requests = [("resized by another program", ["xdotool", "windowsize", window, 300, 300]),
                    ("resized through the window manager", ["wmctrl", "-i", "-r", window, "-e", "0,-1,-1,300,200"])]
        if self.managed:
            requests += [("maximised", ["wmctrl", "-i", "-r", window, "-b", "add,maximized_vert,maximized_horz"]),
                         ("minimised", ["xdotool", "windowminimize", window])]
        for name, command in requests:
            with self.subTest(window=what, request=name):
                subprocess.run([str(part) for part in command], env=harness.tool_environment(self.display),
                               capture_output=True, timeout=10)
                time.sleep(REST)
                if WINDOW_MANAGER == "fvwm" and name == "minimised" and window != self.window:
                    # What does hold: the window is shown again, at its size.
                    harness.wait_until(lambda: harness.map_state(self.display, window) == "IsViewable" and (
                        harness.window_geometry(self.display, window).width,
                        harness.window_geometry(self.display, window).height) == size, timeout=5,
                                       what="the window shown again at its size")
                    self.skipTest("fvwm shows the minimised window again when the program maps it, and makes it active "
                                  "at its request, but keeps _NET_WM_STATE_HIDDEN in the window's state whatever the "
                                  "program asks (a map, _NET_ACTIVE_WINDOW, a request to remove HIDDEN were tried)")
                try:
                    harness.wait_until(lambda: self.unchanged(window, size), timeout=5, what="the window as it was")
                except harness.HarnessError:
                    pass
                self.assertTrue(self.unchanged(window, size), "%r, %s, %s" % (
                    harness.window_geometry(self.display, window), harness.map_state(self.display, window),
                    harness.window_property(self.display, window, "_NET_WM_STATE")))

    def test_no_one_resizes_maximises_or_minimises_the_windows(self):
        self.start_gauge()
        self.check_kept_as_it_is(self.window, GAUGE_SIZE, "the gauge")
        about = self.open_about()
        self.check_kept_as_it_is(about, ABOUT_SIZE, "the About box")
        harness.xdotool(self.display, "key", "Return")
        harness.wait_until(lambda: not about_boxes(self.display), timeout=5,
                           what="the About box to close")
        # The log-off question, answered No.
        left, top = self.position()
        harness.move_pointer(self.display, left + 2, top + 27)
        harness.xdotool(self.display, "click", 3)
        menu = harness.wait_for_window(self.display, classname="kalupa", timeout=5, known=[self.window])
        harness.xdotool(self.display, "key", "l")
        box = harness.wait_until(lambda: [window for window in harness.visible_windows(self.display, classname="kalupa")
                                          if window not in (self.window, menu)], timeout=5,
                                 what="the log-off question")[0]
        size = harness.window_geometry(self.display, box)
        self.check_kept_as_it_is(box, (size.width, size.height), "the log-off question")
        harness.xdotool(self.display, "key", "Escape")
        self.assertTrue(self.program.running(), self.program.log_text())


if __name__ == "__main__":
    pop_window_manager_argument()
    harness.main()
