"""The Windows build, kalupa.exe, under Wine on a private Xvfb: the window
and its bars, its place kept in Kalupa.ini (in UTF-16 too), one copy per
folder whatever path reaches it, skins stepped by double-click, dragging,
the screen's edges, the menu with the About box, log off and shut down
answered No and Yes, and the end of the program saving X and Y.

Wine runs in the prefix named by WINEPREFIX, which scripts/test makes under
build/ and whose wineserver it keeps running; never the user's ~/.wine. The
tests use the X server in DISPLAY, the one the prefix was started on (a
private Xvfb of scripts/test): a Wine program on another X server waits
seconds for the prefix's desktop, and its windows may be made again under
the test's hands. So the tests run one at a time, each leaving the display
as it found it.
Each test has openbox as the window manager, as a desktop has one: Wine 10
leaves the hiding and showing of the windows it hands to a window manager,
their states (above the others, no taskbar button) and the keyboard focus
to it and waits for its answer, where Wine 8 did them itself without one.
A press on the gauge hands the window to the window manager's move, as a
press on a title bar does, so a drag or a double-click lets its first press
go only once the move holds the pointer, as a person's hand is slower than
that; the move follows the pointer past the screen's edges, as Windows' own
move loop does.
Wine makes each Windows window an X window of the class "kalupa.exe". Its
ExitWindowsEx ends the Windows session of that prefix only: every program
of the prefix gets the session's end and is ended, nothing outside it."""

import contextlib
import fcntl
import os
import re
import subprocess
import sys
import time
import unittest

import harness

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
COMMON = os.path.join(SOURCE, "scripts", "lib", "common.sh")
WINDOWS = os.path.join(SOURCE, "scripts", "lib", "windows.sh")

CLASS = "kalupa.exe"
POSITION = (200, 300)
SETTINGS = "[Kalupa]\r\nX=3000\r\nY=4500\r\n"
# Places on the gauge: the margin left of the bars, which no text covers.
ON_WINDOW = (2, 27)
# Long enough for dozens of the gauge's 10 ms looks at the pointer.
SETTLE = 0.3
# Bar tops, in pixels: 120, 300, 480 and 705 twips.
BAR_TOPS = (8, 20, 32, 47)


def screen_size(display):
    width, height = harness.xdotool(display, "getdisplaygeometry").split()
    return int(width), int(height)


def wine_major_version():
    """The first number of `wine --version` ("wine-8.0.2", "wine-10.0")."""
    try:
        answer = subprocess.run(["wine", "--version"], capture_output=True, text=True,
                                timeout=harness.DEFAULT_TIMEOUT, env=dict(os.environ, WINEDEBUG="-all"))
    except OSError:
        return 0
    match = re.match(r"wine-(\d+)", answer.stdout.strip())
    return int(match.group(1)) if match else 0


# Wine 10's X driver sets aside a minimise that the window manager makes
# ("unexpected WM_STATE" in its x11drv channel): the program hears nothing of
# it, by message or by its window's state, and cannot undo it. Wine 8 passes
# it on as a minimise command.
MINIMISE_REACHES_THE_PROGRAM = wine_major_version() <= 8


def wine_environment():
    prefix = os.environ.get("WINEPREFIX", "")
    home_prefix = os.path.join(os.path.expanduser("~"), ".wine")
    if not prefix or os.path.realpath(prefix) == os.path.realpath(home_prefix):
        raise harness.HarnessError("WINEPREFIX must name a private prefix under build/ (scripts/test makes one)")
    # Debian's Wine keeps the wineserver's socket in a folder under TMPDIR,
    # and Debian 13's dies wherever TMPDIR is set: the gauge's Wine runs
    # without it, as the scripts' own Wine commands do (kalupa_wine), so
    # that it is served by the prefix's server. A program that missed it
    # would start a server of its own, whose registry is the prefix's files
    # as last saved, without what the set-up wrote since (the picture
    # decoders' classes among it).
    return {"WINEPREFIX": prefix, "WINEARCH": "win64", "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=",
            "TMPDIR": None}


def wine_command_environment():
    """The tests' own environment with the gauge's Wine settings, for a Wine
    command of the prefix."""
    environment = {**os.environ, **wine_environment()}
    return {name: value for name, value in environment.items() if value is not None}


class Prefix(unittest.TestCase):
    def test_a_value_the_prefix_just_took_is_seen_by_the_gauge_s_wine(self):
        """What the prefix's server holds and has not saved yet (as just
        after the set-up) reaches a program started with the gauge's
        environment."""
        key = "HKCU\\Software\\KalupaTests"
        marker = "%d-%d" % (os.getpid(), time.monotonic_ns())

        def reg(environment, *arguments):
            return subprocess.run(["wine", "reg", *arguments], env=environment, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=60)

        def reg_as_the_set_up(*arguments):
            # As scripts/test's own steps run Wine: through the scripts'
            # kalupa_wine, with the run's environment (its TMPDIR too).
            return subprocess.run(["/bin/bash", "-c", 'source "$1"; source "$2"; shift 2; kalupa_wine wine reg "$@"',
                                   "bash", COMMON, WINDOWS, *arguments], env=dict(os.environ),
                                  stdin=subprocess.DEVNULL, capture_output=True, timeout=60)

        made = reg_as_the_set_up("add", key, "/v", "Marker", "/d", marker, "/f")
        self.assertEqual(made.returncode, 0, made.stdout + made.stderr)
        self.addCleanup(reg_as_the_set_up, "delete", key, "/f")
        folder = harness.ProgramFolder(harness.options.binary)
        self.addCleanup(folder.remove)
        gauge = harness.program_environment(folder, os.environ.get("DISPLAY", ""), wine_environment())
        seen = reg(gauge, "query", key, "/v", "Marker")
        self.assertEqual(seen.returncode, 0, seen.stdout + seen.stderr)
        self.assertIn(marker.encode(), seen.stdout)


class WindowsGauge(unittest.TestCase):
    skins = ()

    def setUp(self):
        self.environment = wine_environment()
        if not os.environ.get("DISPLAY"):
            raise harness.HarnessError("DISPLAY must name the X server the Wine prefix was started on")
        self.session = harness.Session(harness.options.binary, skins=self.skins,
                                       display=os.environ["DISPLAY"]).__enter__()
        self.addCleanup(self.session.__exit__, None, None, None)
        self.session.start_window_manager(edge_resistance=False)
        self.display = self.session.display
        # An edge counts once the pointer arrives at it from elsewhere: the
        # pointer starts in the middle, away from the edges and the gauge.
        width, height = screen_size(self.display)
        harness.move_pointer(self.display, width // 2, height // 2)
        self.write_settings()
        self.program = self.start()
        # The first Windows program after the prefix's programs ended (a test
        # of log off or shut down) waits for the prefix's desktop.
        self.window = harness.wait_for_window(self.display, classname=CLASS, timeout=30)
        harness.wait_until(lambda: self.position() == POSITION, timeout=10, what="the gauge at its saved place")

    def write_settings(self):
        self.session.folder.write_text("Kalupa.ini", SETTINGS)

    def start(self, binary=None):
        return self.session.start(prefix=("wine",), extra_environment=self.environment, binary=binary)

    def position(self):
        geometry = harness.window_geometry(self.display, self.window)
        return geometry.x, geometry.y

    def on_screen(self, offset):
        x, y = self.position()
        return x + offset[0], y + offset[1]

    def image(self):
        return harness.window_image(self.display, self.window)

    def ask(self, access_key, title, answer):
        """Chooses a menu item by its access key and answers its question
        with "y" (&Yes) or "n" (&No)."""
        self.popup()
        harness.xdotool(self.display, "key", access_key)
        question = harness.wait_for_window(self.display, name=title, timeout=10)
        # The question takes the keyboard, as a new window of the program in
        # the foreground does, and the key is typed there.
        harness.wait_until(lambda: harness.input_focus(self.display) == question, timeout=10,
                           what="the question with the keyboard")
        harness.xdotool(self.display, "key", answer)

    @contextlib.contextmanager
    def move_watch(self):
        """What xev reports of the gauge's X window, line by line, from the
        moment it watches it. The window manager's move takes the keyboard
        with the pointer, which takes the focus from the window it has just
        focused for the press (a change of mode NotifyGrab), and gives both
        back at its end (NotifyUngrab)."""
        watcher = subprocess.Popen(["xev", "-id", str(self.window), "-event", "focus", "-event", "property"],
                                   env=harness.tool_environment(self.display), stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, bufsize=0,
                                   start_new_session=True)

        def reported():
            # A property of the test's own on the window, changed until xev
            # reports a change: from then on it reports the window's focus.
            subprocess.run(["xprop", "-id", str(self.window), "-f", "KALUPA_TEST_WATCHED", "8s", "-set",
                            "KALUPA_TEST_WATCHED", "yes"], env=harness.tool_environment(self.display),
                           capture_output=True, timeout=harness.DEFAULT_TIMEOUT, check=True)
            try:
                harness.wait_for_line(watcher.stdout, "PropertyNotify event", timeout=0.2)
                return True
            except harness.HarnessError:
                if watcher.poll() is not None:
                    raise
                return False

        try:
            harness.wait_until(reported, what="xev watching the gauge's window")
            yield watcher.stdout
        finally:
            harness.stop_process_group(watcher)

    def press_into_the_move(self, watch, point):
        harness.move_pointer(self.display, *point)
        harness.xdotool(self.display, "mousedown", 1)
        harness.wait_for_line(watch, "    mode NotifyGrab,")

    def let_go(self, watch):
        harness.xdotool(self.display, "mouseup", 1)
        harness.wait_for_line(watch, "    mode NotifyUngrab,")

    def drag(self, watch, start, travel, steps=10, pause=0.03):
        """Presses the left button at start and moves the pointer by travel
        in steps, as harness.drag does, the button still down at the end."""
        self.press_into_the_move(watch, start)
        for step in range(1, steps + 1):
            harness.move_pointer(self.display, start[0] + travel[0] * step // steps,
                                 start[1] + travel[1] * step // steps)
            time.sleep(pause)

    def double_click(self, point):
        """The second press reaches the gauge once the move of the first has
        ended."""
        with self.move_watch() as watch:
            self.press_into_the_move(watch, point)
            self.let_go(watch)
        harness.xdotool(self.display, "click", 1)

    def moved(self):
        """Drags the gauge by (90, 40); where it is then."""
        with self.move_watch() as watch:
            self.drag(watch, self.on_screen(ON_WINDOW), (90, 40))
            self.let_go(watch)
        expected = (POSITION[0] + 90, POSITION[1] + 40)
        harness.wait_until(lambda: self.position() == expected, timeout=5, what="the dragged gauge")
        return expected

    def popup(self):
        """Right-clicks the gauge; the menu's window once it shows."""
        known = harness.visible_windows(self.display, classname=CLASS)
        harness.move_pointer(self.display, *self.on_screen(ON_WINDOW))
        harness.xdotool(self.display, "click", 3)
        return harness.wait_for_window(self.display, classname=CLASS, known=known)


class Window(WindowsGauge):
    def full_bars(self):
        """Whether the screen shows the gauge's first three bars full. Wine's
        GetGuiResources counts nothing, so System, GDI and USER are 100
        percent free: bars of 100 pixels, once the first ticks are drawn."""
        image = self.image()
        return [harness.bar_length_bounds(image, 4, top) for top in BAR_TOPS[:3]] == [(100, 100)] * 3

    def test_the_gauge_at_its_place_with_its_bars(self):
        geometry = harness.window_geometry(self.display, self.window)
        self.assertEqual((geometry.width, geometry.height), (111, 55))
        self.assertIn("_NET_WM_STATE_ABOVE", harness.window_property(self.display, self.window, "_NET_WM_STATE"))
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR",
                      harness.window_property(self.display, self.window, "_NET_WM_STATE"))
        harness.wait_until(self.full_bars, timeout=5, what="three full bars")
        # Memory is some share.
        shortest, longest = harness.bar_length_bounds(self.image(), 4, BAR_TOPS[3])
        self.assertGreater(longest, 0)
        self.assertLessEqual(shortest, 100)

    def test_a_window_brought_to_the_front_over_the_gauge_stays_beneath_it(self):
        harness.wait_until(self.full_bars, timeout=5, what="three full bars")
        marker = harness.WindowManagerMarker(self.session)
        self.session.start_helper(["xclock", "-geometry", "111x55+%d+%d" % POSITION])
        clock = harness.wait_for_window(self.display, classname="xclock", known=[marker.window])
        subprocess.run(["wmctrl", "-i", "-a", str(clock)], env=harness.tool_environment(self.display),
                       capture_output=True, timeout=harness.DEFAULT_TIMEOUT, check=True)
        marker.wait()
        # The clock lies over the bars, so that it would hide them if it
        # were above the gauge.
        box = harness.window_geometry(self.display, clock)
        self.assertLess(max(box.x, POSITION[0] + 4), min(box.x + box.width, POSITION[0] + 104), box)
        self.assertLess(max(box.y, POSITION[1] + BAR_TOPS[0]), min(box.y + box.height, POSITION[1] + BAR_TOPS[2]),
                        box)
        self.assertTrue(self.full_bars(), "the gauge is hidden by the window in front")

    def test_a_second_copy_from_the_same_folder_ends_and_writes_nothing(self):
        before = self.session.folder.read_text("Kalupa.ini")
        second = self.start()
        self.assertEqual(second.wait(timeout=30), 0, second.log_text())
        self.assertEqual(self.session.folder.read_text("Kalupa.ini"), before)
        self.assertEqual(harness.visible_windows(self.display, classname=CLASS), [self.window])

    def test_a_second_copy_through_another_path_to_the_folder_ends_too(self):
        """The folder reached through a symbolic link beside it, and through
        another drive letter: C: of the prefix, by a link in its drive_c."""
        folder = self.session.folder.folder
        beside = os.path.join(self.session.folder.root, "link to the program")
        os.symlink(folder, beside)
        drive_c = os.path.join(self.environment["WINEPREFIX"], "drive_c")
        in_drive_c = os.path.join(drive_c, os.path.basename(self.session.folder.root))
        os.symlink(folder, in_drive_c)
        self.addCleanup(os.remove, in_drive_c)
        name = os.path.basename(self.session.folder.binary)
        before = self.session.folder.read_text("Kalupa.ini")
        for how, binary in (("a symbolic link", os.path.join(beside, name)),
                            ("drive C:", "C:\\%s\\%s" % (os.path.basename(in_drive_c), name))):
            with self.subTest(how=how):
                second = self.start(binary)
                self.assertEqual(second.wait(timeout=30), 0, second.log_text())
                self.assertEqual(self.session.folder.read_text("Kalupa.ini"), before)
                self.assertEqual(harness.visible_windows(self.display, classname=CLASS), [self.window])

    def test_the_end_from_the_menu_saves_the_place(self):
        x, y = self.moved()
        self.popup()
        harness.xdotool(self.display, "key", "e")  # 終了(&E)
        self.assertEqual(self.program.wait(timeout=15), 0, self.program.log_text())
        self.assertEqual(harness.setting(self.session.folder, "X"), str(x * 15))
        self.assertEqual(harness.setting(self.session.folder, "Y"), str(y * 15))


class Pointer(WindowsGauge):
    def test_the_edges_hide_and_show_the_gauge(self):
        width, height = screen_size(self.display)
        middle = (width // 2, height // 2)
        for edge in ((0, middle[1]), (width - 1, middle[1]), (middle[0], 0), (middle[0], height - 1)):
            with self.subTest(edge=edge):
                harness.move_pointer(self.display, *middle)
                time.sleep(SETTLE)
                harness.move_pointer(self.display, *edge)
                harness.wait_until(lambda: not harness.visible_windows(self.display, classname=CLASS),
                                   timeout=5, what="the gauge hidden")
                harness.move_pointer(self.display, *middle)
                time.sleep(SETTLE)
                harness.move_pointer(self.display, *edge)
                harness.wait_until(lambda: harness.visible_windows(self.display, classname=CLASS) == [self.window],
                                   timeout=5, what="the gauge shown again")

    @unittest.skipUnless(MINIMISE_REACHES_THE_PROGRAM, "this Wine tells the program nothing of the window manager's minimise")
    def test_a_minimise_by_the_window_manager_leaves_the_gauge_shown(self):
        # On Windows a minimised gauge comes back at once as it was: without
        # a taskbar button it could not be found again.
        harness.xdotool(self.display, "windowminimize", self.window)
        time.sleep(SETTLE)
        harness.wait_until(lambda: harness.visible_windows(self.display, classname=CLASS) == [self.window],
                           timeout=5, what="the gauge shown again after the minimise")
        # And an edge hides it with one touch, as it hides a gauge never minimised.
        width, height = screen_size(self.display)
        harness.move_pointer(self.display, 0, height // 2)
        harness.wait_until(lambda: not harness.visible_windows(self.display, classname=CLASS),
                           timeout=5, what="the gauge hidden by one touch")

    def test_the_about_box_opens_from_the_menu_and_closes(self):
        self.popup()
        harness.xdotool(self.display, "key", "a")  # &About...
        about = harness.wait_for_window(self.display, name="About...", timeout=10)
        # Wine draws a tool window's small title bar and border itself,
        # inside the X window, and asks the window manager for no frame:
        # 2715 x 645 twips of client area and the frame around them, centred
        # on the gauge.
        box = harness.window_geometry(self.display, about)
        gauge = harness.window_geometry(self.display, self.window)
        self.assertGreater(box.width, 181)
        self.assertGreater(box.height, 43 + 10)
        self.assertLessEqual(abs((box.x + box.width / 2) - (gauge.x + gauge.width / 2)), 1)
        self.assertLessEqual(abs((box.y + box.height / 2) - (gauge.y + gauge.height / 2)), 1)
        harness.wait_until(lambda: harness.input_focus(self.display) == about, timeout=10,
                           what="the About box with the keyboard")
        harness.xdotool(self.display, "key", "Return")  # the OK button
        harness.wait_until(lambda: not harness.visible_windows(self.display, name="About..."), timeout=5,
                           what="the About box closed")
        self.assertTrue(self.program.running())

    @unittest.skipUnless(MINIMISE_REACHES_THE_PROGRAM, "this Wine tells the program nothing of the window manager's minimise")
    def test_a_minimise_of_the_about_box_leaves_it_and_the_gauge_shown(self):
        # The window manager minimises the box with the window it belongs
        # to; on Windows neither would go, and the box, which the gauge
        # waits for, could not be found again.
        self.popup()
        harness.xdotool(self.display, "key", "a")  # &About...
        about = harness.wait_for_window(self.display, name="About...", timeout=10)
        harness.xdotool(self.display, "windowminimize", about)
        time.sleep(SETTLE)
        harness.wait_until(lambda: set(harness.visible_windows(self.display, classname=CLASS)) >= {self.window, about},
                           timeout=5, what="the gauge and the About box shown again after the minimise")
        harness.wait_until(lambda: harness.input_focus(self.display) == about, timeout=10,
                           what="the About box with the keyboard")
        harness.xdotool(self.display, "key", "Return")  # the OK button
        harness.wait_until(lambda: not harness.visible_windows(self.display, name="About..."), timeout=5,
                           what="the About box closed")

    def test_log_off_and_shut_down_answered_no_do_nothing(self):
        before = self.session.folder.read_text("Kalupa.ini")
        for access_key, title in (("l", "Windows のログオフ"), ("u", "Windows の終了")):
            with self.subTest(title=title):
                self.ask(access_key, title, "n")
                harness.wait_until(lambda: not harness.visible_windows(self.display, name=title), timeout=5,
                                   what="the question answered")
                time.sleep(SETTLE)
                self.assertTrue(self.program.running(), self.program.log_text())
                self.assertEqual(self.session.folder.read_text("Kalupa.ini"), before)

    def end_of_session(self):
        """Waits for the gauge to end with the prefix's session, and starts
        the prefix's services again for the tests that follow."""
        self.program.wait(timeout=30)
        subprocess.run(["wine", "wineboot"], env=wine_command_environment(), stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)

    def test_shut_down_answered_yes_saves_the_place_and_ends_the_session(self):
        x, y = self.moved()
        self.ask("u", "Windows の終了", "y")
        self.end_of_session()
        self.assertEqual((harness.setting(self.session.folder, "X"), harness.setting(self.session.folder, "Y")),
                         (str(x * 15), str(y * 15)))

    def test_log_off_answered_yes_ends_the_session_which_saves_the_place(self):
        # The log-off command itself saves nothing; the end of the session
        # unloads the gauge, and that saves its place.
        x, y = self.moved()
        self.ask("l", "Windows のログオフ", "y")
        self.end_of_session()
        self.assertEqual((harness.setting(self.session.folder, "X"), harness.setting(self.session.folder, "Y")),
                         (str(x * 15), str(y * 15)))


class Placement(WindowsGauge):
    """A saved place that no monitor shows wholly: kalupa.exe starts wholly
    on the primary monitor, and Kalupa.ini keeps what it held until the next
    save. (A change of the monitors' arrangement Wine cannot make; the
    Windows code's answer to one is tested on the toolkit. A screen resized
    from the X side is tested here.)"""

    def test_a_place_off_the_screen_or_cut_off_comes_onto_it(self):
        width, height = screen_size(self.display)
        default = (min(round(width * 0.88), width - 111), min(round(height * 0.88), height - 55))
        cases = (
            ("beyond the right border", "[Kalupa]\r\nX=%d\r\nY=4500\r\n" % ((width + 200) * 15), default),
            ("a hand-written huge X", "[Kalupa]\r\nX=99999999999\r\nY=4500\r\n", default),
            ("an 11-pixel sliver", "[Kalupa]\r\nX=%d\r\nY=4500\r\n" % ((width - 11) * 15), (width - 111, 300)),
        )
        for what, settings, place in cases:
            with self.subTest(what):
                self.program.stop()
                harness.wait_until(lambda: not harness.visible_windows(self.display, classname=CLASS), timeout=10,
                                   what="the last copy gone")
                self.session.folder.write_text("Kalupa.ini", settings)
                self.program = self.start()
                self.window = harness.wait_for_window(self.display, classname=CLASS, timeout=30)
                harness.wait_until(lambda: self.position() == place, timeout=10, what="the gauge at %r" % (place,))
                time.sleep(SETTLE)
                self.assertEqual(self.session.folder.read_text("Kalupa.ini"), settings)

    def test_a_screen_made_smaller_from_the_x_side_brings_the_gauge_onto_it(self):
        # Wine tells the program of no such change (no WM_DISPLAYCHANGE); the
        # gauge finds the monitors changed within a second or two, and comes
        # onto the smaller screen as a display change on Windows brings it.
        width, height = screen_size(self.display)
        self.program.stop()
        harness.wait_until(lambda: not harness.visible_windows(self.display, classname=CLASS), timeout=10,
                           what="the first copy gone")
        self.session.folder.write_text("Kalupa.ini", "[Kalupa]\r\nX=%d\r\nY=%d\r\n" % ((width - 150) * 15,
                                                                                       (height - 100) * 15))
        self.program = self.start()
        self.window = harness.wait_for_window(self.display, classname=CLASS, timeout=30)
        harness.wait_until(lambda: self.position() == (width - 150, height - 100), timeout=10,
                           what="the gauge near the bottom-right corner")
        smaller = (width - 250, height - 200)
        harness.set_resolution(self.display, *smaller)
        self.addCleanup(harness.set_resolution, self.display, width, height)

        def on_the_smaller_screen():
            x, y = self.position()
            return 0 <= x and x + 111 <= smaller[0] and 0 <= y and y + 55 <= smaller[1]

        harness.wait_until(on_the_smaller_screen, timeout=10, what="the gauge on the smaller screen")

    def test_a_drag_into_an_edge_goes_on_and_ends_where_it_is_let_go(self):
        x, y = self.on_screen(ON_WINDOW)
        with self.move_watch() as watch:
            self.drag(watch, (x, y), (-x, 0))
            try:
                time.sleep(SETTLE)
                self.assertEqual(harness.visible_windows(self.display, classname=CLASS), [self.window],
                                 "shown while dragged to the edge")
            finally:
                self.let_go(watch)
        time.sleep(SETTLE)
        self.assertEqual(harness.visible_windows(self.display, classname=CLASS), [self.window],
                         "shown where the drag ended, the pointer still on the edge")
        ended = self.position()
        self.assertEqual(ended, (POSITION[0] - x, POSITION[1]))
        # The menu from the middle of the gauge, away from the edge.
        known = harness.visible_windows(self.display, classname=CLASS)
        harness.move_pointer(self.display, ended[0] + 50, ended[1] + 27)
        harness.xdotool(self.display, "click", 3)
        harness.wait_for_window(self.display, classname=CLASS, known=known)
        harness.xdotool(self.display, "key", "e")  # 終了(&E)
        self.assertEqual(self.program.wait(timeout=15), 0, self.program.log_text())
        self.assertEqual((harness.setting(self.session.folder, "X"), harness.setting(self.session.folder, "Y")),
                         (str(ended[0] * 15), str(ended[1] * 15)))


class Tick(WindowsGauge):
    """How often the Windows build ticks under Wine: Wine's relay trace of the
    one call the tick makes once, GetCursorPos of the edge check, with Wine's
    time stamps. The rate is printed as a figure; Wine's own cost hides the
    program's, so no rate is required of it."""

    def setUp(self):
        self.wine("reg", "add", r"HKCU\Software\Wine\Debug", "/v", "RelayInclude", "/t", "REG_SZ", "/d",
                  "user32.GetCursorPos", "/f")
        self.addCleanup(self.wine, "reg", "delete", r"HKCU\Software\Wine\Debug", "/v", "RelayInclude", "/f")
        super().setUp()

    def wine(self, *arguments):
        subprocess.run(["wine", *arguments], env=wine_command_environment(), stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60, check=True)

    def start(self):
        return self.session.start(prefix=("wine",),
                                  extra_environment={**self.environment, "WINEDEBUG": "+timestamp,+relay"})

    def test_the_edge_check_runs_at_every_tick_shown_or_hidden(self):
        def stamps():
            return [float(stamp) for stamp in
                    re.findall(r"^([0-9]+\.[0-9]+):.*Call user32\.GetCursorPos", self.program.log_text(), re.M)]

        def rate_over(seconds):
            start = len(stamps())
            time.sleep(seconds)
            # On a loaded machine Wine may lag; the tick only has to go on looking.
            harness.wait_until(lambda: len(stamps()) - start >= 10, timeout=30,
                               what="the tick looking at the pointer again and again")
            measured = stamps()[max(start - 1, 0):]
            return (len(measured) - 1) / (measured[-1] - measured[0])

        shown = rate_over(3)
        harness.move_pointer(self.display, 0, 100)  # an edge: the gauge hides and goes on ticking
        harness.wait_until(lambda: not harness.visible_windows(self.display, classname=CLASS), timeout=5,
                           what="the gauge hidden")
        hidden = rate_over(3)
        sys.stderr.write("\nFigure: ticks per second of kalupa.exe under Wine: %.1f shown, %.1f hidden\n"
                         % (shown, hidden))


class Skins(WindowsGauge):
    @property
    def skins(self):
        return [os.path.join(harness.options.skins, name) for name in ("aurora.bmp", "dusk.jpg", "slate.gif")]

    def test_a_double_click_steps_to_the_next_skin_and_remembers_it(self):
        # The left press hands the window to the system's move loop (under
        # Wine, the window manager's move); the second press of a
        # double-click must still reach the gauge.
        for expected in ("dusk.jpg", "slate.gif", "aurora.bmp"):
            self.double_click(self.on_screen(ON_WINDOW))
            harness.wait_until(lambda: harness.setting(self.session.folder, "Wall") == expected, timeout=5,
                               what="Wall=%s" % expected)
        self.assertEqual(self.position(), POSITION, "a double-click does not move the gauge")


class AnsiNames(WindowsGauge):
    """A skin whose name is not ASCII: Kalupa.ini holds it in the ANSI code
    page of Wine's default Western locale, Windows-1252, as the profile
    functions of Windows write it; the next start reads it back and shows it."""

    def setUp(self):
        super().setUp()
        self.picture = self.session.folder.path("caf\u00e9.bmp")
        with open(os.path.join(harness.options.skins, "aurora.bmp"), "rb") as source, \
                open(self.picture, "wb") as copy:
            copy.write(source.read())

    def settings_bytes(self):
        with open(self.session.folder.path("Kalupa.ini"), "rb") as source:
            return source.read()

    def test_the_name_is_kept_in_the_ansi_code_page_and_read_back(self):
        self.double_click(self.on_screen(ON_WINDOW))
        harness.wait_until(lambda: b"Wall=caf\xe9.bmp" in self.settings_bytes(), timeout=5,
                           what="Wall=caf\\xe9.bmp in Kalupa.ini")
        self.assertNotIn("caf\u00e9".encode("utf-8"), self.settings_bytes())
        self.program.stop()
        harness.wait_until(lambda: not harness.visible_windows(self.display, classname=CLASS), timeout=10,
                           what="the first copy gone")
        self.program = self.start()
        self.window = harness.wait_for_window(self.display, classname=CLASS, timeout=30)
        expected = harness.Image.from_file(self.picture)
        harness.wait_until(lambda: self.image().pixel(1, 27) == expected.pixel(1, 27), timeout=5,
                           what="the remembered skin drawn")


class UnicodeSettings(WindowsGauge):
    """A Kalupa.ini that Notepad saved as "Unicode", UTF-16 with its mark: the
    gauge starts at the place it holds (setUp waits for that), and the end
    from the menu writes the new place into it in UTF-16, as Windows' own
    profile functions do, with no 8-bit section added."""

    def write_settings(self):
        with open(self.session.folder.path("Kalupa.ini"), "wb") as output:
            output.write(("\ufeff" + SETTINGS).encode("utf-16-le"))

    def test_the_place_is_written_back_in_utf16(self):
        x, y = self.moved()
        self.popup()
        harness.xdotool(self.display, "key", "e")  # 終了(&E)
        self.assertEqual(self.program.wait(timeout=15), 0, self.program.log_text())
        with open(self.session.folder.path("Kalupa.ini"), "rb") as source:
            data = source.read()
        self.assertEqual(data, ("\ufeff[Kalupa]\r\nX=%d\r\nY=%d\r\n" % (x * 15, y * 15)).encode("utf-16-le"))


# The inode flag of chattr +i: a folder that has it takes no new file and no
# rename into it, whoever asks, root too, where the modes hold back only
# other users.
FS_IOC_GETFLAGS = 0x80086601
FS_IOC_SETFLAGS = 0x40086602
FS_IMMUTABLE_FL = 0x10


def set_immutable(path, immutable):
    descriptor = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
    try:
        flags = bytearray(8)
        fcntl.ioctl(descriptor, FS_IOC_GETFLAGS, flags)
        value = int.from_bytes(flags, "little")
        value = value | FS_IMMUTABLE_FL if immutable else value & ~FS_IMMUTABLE_FL
        fcntl.ioctl(descriptor, FS_IOC_SETFLAGS, value.to_bytes(8, "little"))
    finally:
        os.close(descriptor)


class SaveFailures(WindowsGauge):
    """A save that cannot reach Kalupa.ini says so in a warning box titled
    Kalupa, once for each save tried, and leaves the file as it was; a save
    that does reach it says nothing. The box holds the end of the program
    until it is answered."""

    @property
    def skins(self):
        return [os.path.join(harness.options.skins, name) for name in ("aurora.bmp", "dusk.jpg")]

    def read_only_folder(self):
        # The modes hold back a user other than root; root is held back by
        # the folder's immutable flag.
        folder = self.session.folder.folder
        os.chmod(folder, 0o555)
        if os.geteuid() == 0:
            set_immutable(folder, True)

    def writable_again(self):
        folder = self.session.folder.folder
        if os.geteuid() == 0:
            set_immutable(folder, False)
        os.chmod(folder, 0o755)

    def refused_utf16(self):
        # A UTF-16 file with a lone surrogate in a comment: readable, but
        # the writer will not write back a character it could not read.
        with open(self.session.folder.path("Kalupa.ini"), "wb") as output:
            output.write(("\ufeff" + SETTINGS + ";").encode("utf-16-le") + b"\x00\xd8" +
                         "\r\n".encode("utf-16-le"))

    def restart(self, arrange):
        self.program.stop()
        harness.wait_until(lambda: not harness.visible_windows(self.display, classname=CLASS), timeout=10,
                           what="the last copy gone")
        self.write_settings()
        arrange()
        self.program = self.start()
        self.window = harness.wait_for_window(self.display, classname=CLASS, timeout=30)
        harness.wait_until(lambda: self.position() == POSITION, timeout=10, what="the gauge at its saved place")

    def settings_bytes(self):
        with open(self.session.folder.path("Kalupa.ini"), "rb") as source:
            return source.read()

    def boxes(self):
        return [window for window in harness.visible_windows(self.display, name="Kalupa") if window != self.window]

    def answer_the_box(self):
        """Waits for the one box, answers it with its OK button, and waits for
        it to go."""
        box = harness.wait_for_window(self.display, name="Kalupa", known=[self.window], timeout=10)
        harness.wait_until(lambda: harness.input_focus(self.display) == box, timeout=10,
                           what="the box with the keyboard")
        harness.xdotool(self.display, "key", "Return")
        harness.wait_until(lambda: not self.boxes(), timeout=5, what="the box answered")

    def test_a_save_that_fails_is_told_once_and_one_that_works_is_not(self):
        cases = (("a read-only folder", self.read_only_folder), ("a UTF-16 file it will not rewrite",
                                                                  self.refused_utf16))
        for what, arrange in cases:
            with self.subTest(what):
                self.addCleanup(self.writable_again)
                self.restart(arrange)
                before = self.settings_bytes()
                # Each double-click tries to save the skin: each is told once.
                for attempt in range(2):
                    self.double_click(self.on_screen(ON_WINDOW))
                    self.answer_the_box()
                    time.sleep(SETTLE)
                    self.assertEqual(self.boxes(), [], "told once for attempt %d" % attempt)
                # The end from the menu tries to save the place, X and Y: one box.
                self.moved()
                self.popup()
                harness.xdotool(self.display, "key", "e")  # 終了(&E)
                self.answer_the_box()
                self.assertEqual(self.program.wait(timeout=15), 0, self.program.log_text())
                self.assertEqual(self.settings_bytes(), before)
            self.writable_again()
        with self.subTest("a folder and file it may write"):
            self.restart(lambda: None)
            self.double_click(self.on_screen(ON_WINDOW))
            harness.wait_until(lambda: harness.setting(self.session.folder, "Wall") == "dusk.jpg", timeout=5,
                               what="Wall=dusk.jpg")
            x, y = self.moved()
            self.assertEqual(self.boxes(), [])
            self.popup()
            harness.xdotool(self.display, "key", "e")  # 終了(&E)
            # Nothing waits for an answer: the program ends at once.
            self.assertEqual(self.program.wait(timeout=15), 0, self.program.log_text())
            self.assertEqual(harness.setting(self.session.folder, "X"), str(x * 15))


class BadFiles(WindowsGauge):
    """Files that are not what their names say never keep the gauge from
    starting: a skin that is no picture, one whose header claims more pixels
    than a skin has, and a settings file of junk."""

    def test_the_gauge_starts_over_files_that_are_not_skins(self):
        header = bytearray(54)
        header[0:2] = b"BM"
        for offset, value in ((10, 54), (14, 40), (18, 30000), (22, 30000)):
            header[offset:offset + 4] = value.to_bytes(4, "little")
        header[26] = 1
        header[28] = 24
        cases = (("junk.jpg", b"this is not a picture"), ("huge.bmp", bytes(header)))
        for name, content in cases:
            with self.subTest(name=name):
                self.program.stop()
                with open(self.session.folder.path(name), "wb") as output:
                    output.write(content)
                self.session.folder.write_text("Kalupa.ini", "[Kalupa]\r\nX=3000\r\nY=4500\r\nWall=%s\r\n" % name)
                self.program = self.start()
                self.window = harness.wait_for_window(self.display, classname=CLASS, timeout=30)
                harness.wait_until(lambda: self.image().pixel(1, 27) == harness.WHITE, timeout=5,
                                   what="the plain white gauge")
                self.assertTrue(self.program.running(), self.program.log_text())
        self.program.stop()
        self.session.folder.write_text("Kalupa.ini", "\x00\xff[[[=\r\nX=\xff\r\n")
        self.program = self.start()
        self.window = harness.wait_for_window(self.display, classname=CLASS, timeout=30)
        self.assertTrue(self.program.running(), self.program.log_text())


if __name__ == "__main__":
    harness.main()
