"""The gauge under the pointer: dragged anywhere it follows the pointer,
with a window manager or without one; the screen's edges hide and show it;
the right button opens its menu, with About, log off, shut down and the
end of the program."""

import errno
import os
import signal
import subprocess
import time
import unittest

import harness

TWIPS_PER_PIXEL = 15
POSITION = (300, 300)
SETTINGS = "[Kalupa]\r\nX=4500\r\nY=4500\r\n"
# Places on the gauge: the margin left of the bars, which no text covers,
# and the first row's caption.
ON_WINDOW = (2, 27)
ON_CAPTION = (20, 6)
ABOUT_SIZE = (181, 43)
ABOUT_OK = (127, 21, 49, 17)
MIDDLE = (512, 384)
# Long enough for dozens of the gauge's 10 ms looks at the pointer.
SETTLE = 0.3


def read_bytes(path):
    with open(path, "rb") as source:
        return source.read()


class GaugeTest(unittest.TestCase):
    window_manager = False
    # The program moves the window itself to the pixel; a window manager
    # may round the pointer's travel by one.
    drag_tolerance = 0

    def setUp(self):
        self.session = harness.Session(harness.options.binary, window_manager=self.window_manager).__enter__()
        self.addCleanup(self.session.__exit__, None, None, None)
        self.display = self.session.display
        self.session.folder.write_text("Kalupa.ini", SETTINGS)
        self.program = self.session.start()
        self.window = self.session.find_window()
        self.assertEqual(self.position(), POSITION)

    def position(self):
        geometry = harness.window_geometry(self.display, self.window)
        return geometry.x, geometry.y

    def near(self, expected):
        position = self.position()
        return all(abs(a - b) <= self.drag_tolerance for a, b in zip(position, expected))

    def wait_for_position(self, expected):
        """Where the window is once it is within drag_tolerance of expected."""
        try:
            harness.wait_until(lambda: self.near(expected), timeout=5, what="the window at %r" % (expected,))
        except harness.HarnessError:
            pass
        self.assertTrue(self.near(expected), "the window is at %r, not %r" % (self.position(), expected))
        return self.position()

    def settings(self):
        return read_bytes(self.session.folder.path("Kalupa.ini"))

    def drag_and_check(self, where, travel):
        start = self.position()
        pressed = (start[0] + where[0], start[1] + where[1])
        harness.drag(self.display, pressed, travel, release=False)
        expected = (start[0] + travel[0], start[1] + travel[1])
        try:
            # While the button is still down.
            self.wait_for_position(expected)
        finally:
            harness.xdotool(self.display, "mouseup", 1)
        reached = self.wait_for_position(expected)
        # Let go, the pointer moves on alone.
        harness.move_pointer(self.display, pressed[0] + travel[0] + 40, pressed[1] + travel[1] + 30)
        time.sleep(SETTLE)
        self.assertEqual(self.position(), reached)
        return reached

    def open_menu(self, where=ON_WINDOW):
        left, top = self.position()
        harness.move_pointer(self.display, left + where[0], top + where[1])
        harness.xdotool(self.display, "click", 3)
        return harness.wait_for_window(self.display, classname="kalupa", timeout=5, known=[self.window])

    def wait_for_keyboard(self, window, what):
        """A box is shown before the window manager gives it the keyboard; a
        key pressed in between goes to the window that had it."""
        harness.wait_until(lambda: harness.input_focus(self.display) == window, timeout=5, what=what)
        return window

    def wait_gone(self, window, what):
        # Closed windows may be unmapped or destroyed.
        harness.wait_until(lambda: window not in harness.visible_windows(self.display, classname="kalupa"),
                           timeout=5, what=what)


class DragWithWindowManager(GaugeTest):
    window_manager = True
    drag_tolerance = 1

    def test_window_moves_by_the_pointers_travel(self):
        for where, travel in ((ON_WINDOW, (-120, -80)), (ON_CAPTION, (150, 95)), (ON_WINDOW, (37, -23))):
            with self.subTest(where=where, travel=travel):
                self.drag_and_check(where, travel)
        self.assertTrue(self.program.running(), self.program.log_text())


class DragWithoutWindowManager(GaugeTest):
    def test_window_follows_the_pointer_while_the_button_is_held(self):
        for where, travel in ((ON_WINDOW, (-120, -80)), (ON_CAPTION, (150, 95)), (ON_WINDOW, (37, -23))):
            with self.subTest(where=where, travel=travel):
                self.drag_and_check(where, travel)
        self.assertTrue(self.program.running(), self.program.log_text())

    def test_a_click_on_another_window_just_after_a_drag_goes_to_that_window(self):
        # Another program's window, which tells of each press it gets.
        other = (600, 300, 100, 100)
        watcher = self.session.start_helper(
            ["xev", "-name", "watcher", "-geometry", "%dx%d+%d+%d" % (other[2], other[3], other[0], other[1]),
             "-event", "button"], stdout=subprocess.PIPE)
        harness.wait_for_window(self.display, name="watcher")
        harness.drag(self.display, (POSITION[0] + ON_WINDOW[0], POSITION[1] + ON_WINDOW[1]), (40, 30), release=False)
        self.wait_for_position((POSITION[0] + 40, POSITION[1] + 30))
        # The gauge is too busy to read the release before the click comes.
        self.program.send_signal(signal.SIGSTOP)
        try:
            harness.xdotool(self.display, "mouseup", 1)
            harness.move_pointer(self.display, other[0] + other[2] // 2, other[1] + other[3] // 2)
            harness.xdotool(self.display, "click", 1)
            harness.wait_for_line(watcher.stdout, "ButtonPress event", timeout=5)
        finally:
            self.program.send_signal(signal.SIGCONT)
        self.assertTrue(self.program.running(), self.program.log_text())
        self.assertEqual(self.position(), (POSITION[0] + 40, POSITION[1] + 30))

    def test_a_click_without_travel_leaves_the_window_where_it_is(self):
        left, top = self.position()
        harness.move_pointer(self.display, left + ON_WINDOW[0], top + ON_WINDOW[1])
        harness.xdotool(self.display, "click", 1)
        harness.move_pointer(self.display, left + 80, top + 90)
        time.sleep(SETTLE)
        self.assertEqual(self.position(), POSITION)


class ScreenEdges(GaugeTest):
    EDGES = ((0, 384), (1023, 384), (512, 0), (512, 767))

    def wait_for_state(self, state):
        harness.wait_until(lambda: harness.map_state(self.display, self.window) == state, timeout=5,
                           what="the gauge's map state %s" % state)

    def assert_state_stays(self, state):
        time.sleep(SETTLE)
        self.assertEqual(harness.map_state(self.display, self.window), state)

    def check_hidden_and_shown_at_each_edge(self):
        for edge in self.EDGES:
            with self.subTest(edge=edge):
                harness.move_pointer(self.display, *MIDDLE)
                time.sleep(0.1)
                harness.move_pointer(self.display, *edge)
                self.wait_for_state("IsUnMapped")
                self.assertEqual(harness.visible_windows(self.display, classname="kalupa"), [])
                harness.move_pointer(self.display, *MIDDLE)
                self.assert_state_stays("IsUnMapped")
                harness.move_pointer(self.display, *edge)
                self.wait_for_state("IsViewable")
                self.assertEqual(harness.visible_windows(self.display, classname="kalupa"), [self.window])
        self.assertEqual(self.position(), POSITION)
        self.assertTrue(self.program.running(), self.program.log_text())

    def test_each_edge_hides_the_gauge_and_the_next_visit_shows_it(self):
        self.check_hidden_and_shown_at_each_edge()

    def test_resting_on_or_moving_along_an_edge_toggles_once(self):
        harness.move_pointer(self.display, *MIDDLE)
        time.sleep(0.1)
        harness.move_pointer(self.display, 0, 300)
        self.wait_for_state("IsUnMapped")
        self.assert_state_stays("IsUnMapped")
        for point in ((0, 400), (0, 767), (500, 767), (1023, 767), (1023, 0)):
            harness.move_pointer(self.display, *point)
            time.sleep(0.05)
        self.assert_state_stays("IsUnMapped")

        harness.move_pointer(self.display, *MIDDLE)
        time.sleep(0.1)
        harness.move_pointer(self.display, 0, 300)
        self.wait_for_state("IsViewable")
        self.assert_state_stays("IsViewable")

    def test_one_pixel_short_of_an_edge_is_no_edge(self):
        for point in ((1, 384), (1022, 384), (512, 1), (512, 766), (1, 1), (1022, 766)):
            with self.subTest(point=point):
                harness.move_pointer(self.display, *MIDDLE)
                time.sleep(0.05)
                harness.move_pointer(self.display, *point)
                self.assert_state_stays("IsViewable")


class ScreenEdgesWithWindowManager(GaugeTest):
    """The window manager withdraws and maps the gauge again, and puts it
    back where it was."""
    window_manager = True
    EDGES = ScreenEdges.EDGES
    wait_for_state = ScreenEdges.wait_for_state
    assert_state_stays = ScreenEdges.assert_state_stays
    check_hidden_and_shown_at_each_edge = ScreenEdges.check_hidden_and_shown_at_each_edge

    def test_each_edge_hides_the_gauge_and_the_next_visit_shows_it(self):
        self.check_hidden_and_shown_at_each_edge()


class FontGate:
    """A font library that has to build its cache as the gauge starts, held
    in the middle of it for as long as the test likes.

    fontconfig is given the system's fonts and a cache folder of its own, so
    it reads every font afresh, as it does for a user who cannot write the
    system's cache while that is out of date. Before the system's fonts it
    reads a folder of two named pipes dressed as fonts: the open of each
    waits until the test opens its other end, so the library stops at the
    first until the test has seen it get there, then at the second until
    the test lets it go on."""

    def __init__(self, root):
        fonts = os.path.join(root, "gate-fonts")
        os.mkdir(fonts)
        # fontconfig reads a folder's files in the order of their names.
        self.pipes = [os.path.join(fonts, name) for name in ("a.ttf", "b.ttf")]
        for pipe in self.pipes:
            os.mkfifo(pipe)
        cache = os.path.join(root, "font-cache")
        os.mkdir(cache)
        self.configuration = os.path.join(root, "fonts.conf")
        with open(self.configuration, "w", encoding="utf-8") as output:
            output.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                         "<fontconfig>\n  <dir>%s</dir>\n  <dir>/usr/share/fonts</dir>\n"
                         '  <include ignore_missing="yes">/etc/fonts/conf.d</include>\n'
                         "  <cachedir>%s</cachedir>\n</fontconfig>\n" % (fonts, cache))

    def environment(self):
        return {"FONTCONFIG_FILE": self.configuration}

    def pass_pipe(self, index, what):
        """Once the library waits in the open of that pipe, lets that open
        return: a writer that comes and goes at once leaves it an empty
        file, which is no font."""
        def opened():
            try:
                os.close(os.open(self.pipes[index], os.O_WRONLY | os.O_NONBLOCK))
                return True
            except OSError as error:
                # No reader yet.
                if error.errno == errno.ENXIO:
                    return False
                raise
        harness.wait_until(opened, timeout=20, interval=0.02, what=what)


class FontLibraryBuildingItsCache(unittest.TestCase):
    """The gauge's first drawing loads the fonts, and the font library may
    have to build its cache first (fonts installed since it last ran, a user
    who cannot write the system's cache): its window comes up only once it
    is drawn, and from then on it follows a drag and the edges at once."""

    def test_the_window_comes_up_once_drawn_and_answers_at_once(self):
        session = harness.Session(harness.options.binary).__enter__()
        self.addCleanup(session.__exit__, None, None, None)
        display = session.display
        session.folder.write_text("Kalupa.ini", SETTINGS)
        gate = FontGate(session.folder.root)
        program = session.start(extra_environment=gate.environment())
        gate.pass_pipe(0, "the gauge's font library at the first pipe")
        # Past the first, it waits at the second, whose other end nobody has opened.
        self.assertEqual(harness.visible_windows(display, classname="kalupa"), [],
                         "the window is up before it can be drawn")
        self.assertTrue(program.running(), program.log_text())
        gate.pass_pipe(1, "the gauge's font library at the second pipe")
        window = session.find_window()

        def position():
            geometry = harness.window_geometry(display, window)
            return geometry.x, geometry.y
        self.assertEqual(position(), POSITION)

        # Pressed and dragged to the left and up as soon as the window is
        # there: it follows the whole way.
        pressed = (POSITION[0] + ON_WINDOW[0], POSITION[1] + ON_WINDOW[1])
        travel = (-120, -80)
        harness.drag(display, pressed, travel, release=False)
        expected = (POSITION[0] + travel[0], POSITION[1] + travel[1])
        try:
            harness.wait_until(lambda: position() == expected, timeout=5, what="the window at %r" % (expected,))
        finally:
            harness.xdotool(display, "mouseup", 1)
        # The first visit to the left edge hides it.
        harness.move_pointer(display, *MIDDLE)
        time.sleep(0.1)
        harness.move_pointer(display, 0, 384)
        harness.wait_until(lambda: harness.map_state(display, window) == "IsUnMapped", timeout=5,
                           what="the gauge to hide at the left edge")
        self.assertTrue(program.running(), program.log_text())


class Menu(GaugeTest):
    window_manager = True
    drag_tolerance = 1

    def test_right_click_opens_a_menu_window_and_escape_closes_it(self):
        for where in (ON_WINDOW, ON_CAPTION):
            with self.subTest(where=where):
                menu = self.open_menu(where)
                self.assertEqual(harness.window_attributes(self.display, menu)["Override Redirect State"], "yes")
                self.assertIn('"kalupa"', harness.window_property(self.display, menu, "WM_CLASS"))
                harness.xdotool(self.display, "key", "Escape")
                self.wait_gone(menu, "the menu to close")
        self.assertTrue(self.program.running(), self.program.log_text())
        self.assertEqual(self.settings(), SETTINGS.encode())

    def open_about(self):
        menu = self.open_menu()
        harness.xdotool(self.display, "key", "a")
        about = harness.wait_for_window(self.display, name="About...", timeout=5)
        self.wait_gone(menu, "the menu to close")
        self.wait_for_keyboard(about, "the About box to take the keyboard")
        geometry = harness.window_geometry(self.display, about)
        self.assertEqual((geometry.width, geometry.height), ABOUT_SIZE)
        return about, geometry

    def test_about_opens_from_the_menu_and_ok_closes_it(self):
        about, geometry = self.open_about()
        left, top, width, height = ABOUT_OK
        harness.move_pointer(self.display, geometry.x + left + width // 2, geometry.y + top + height // 2)
        harness.xdotool(self.display, "click", 1)
        harness.wait_until(lambda: not harness.visible_windows(self.display, name="About..."), timeout=5,
                           what="the About box to close")
        self.assertTrue(self.program.running(), self.program.log_text())
        # And it opens again.
        about, geometry = self.open_about()

    def test_return_presses_the_about_boxs_ok(self):
        self.open_about()
        harness.xdotool(self.display, "key", "Return")
        harness.wait_until(lambda: not harness.visible_windows(self.display, name="About..."), timeout=5,
                           what="the About box to close")
        self.assertTrue(self.program.running(), self.program.log_text())
        self.assertEqual(self.settings(), SETTINGS.encode())

    wait_for_state = ScreenEdges.wait_for_state

    def test_an_edge_closes_the_about_box_and_toggles_the_gauge(self):
        # The ticks go on while the box waits for its OK, and their edge check
        # closes it.
        self.open_about()
        harness.move_pointer(self.display, *MIDDLE)
        time.sleep(0.1)
        harness.move_pointer(self.display, 0, 384)
        harness.wait_until(lambda: not harness.visible_windows(self.display, name="About..."), timeout=5,
                           what="the About box to close")
        self.wait_for_state("IsUnMapped")
        harness.move_pointer(self.display, *MIDDLE)
        time.sleep(0.1)
        harness.move_pointer(self.display, 0, 384)
        self.wait_for_state("IsViewable")
        self.assertTrue(self.program.running(), self.program.log_text())
        # And the box opens again.
        self.open_about()

    def test_the_last_item_saves_the_position_and_ends_with_status_0(self):
        moved = self.drag_and_check(ON_WINDOW, (-100, 60))
        self.open_menu()
        harness.xdotool(self.display, "key", "e")
        self.assertEqual(self.program.wait(timeout=5), 0, self.program.log_text())
        self.assertEqual((harness.setting(self.session.folder, "X"), harness.setting(self.session.folder, "Y")),
                         (str(moved[0] * TWIPS_PER_PIXEL), str(moved[1] * TWIPS_PER_PIXEL)))
        self.assertEqual(harness.visible_windows(self.display, classname="kalupa"), [])

    def question(self, key, title):
        self.open_menu()
        harness.xdotool(self.display, "key", key)
        box = harness.wait_for_window(self.display, name=title, timeout=5)
        return self.wait_for_keyboard(box, "the question to take the keyboard")

    def test_no_to_shutting_down_leaves_everything_as_it_was(self):
        for answer in ("n", "Escape"):
            with self.subTest(answer=answer):
                self.question("u", "Windows の終了")
                harness.xdotool(self.display, "key", answer)
                harness.wait_until(lambda: not harness.visible_windows(self.display, name="Windows の終了"),
                                   timeout=5, what="the question to close")
                time.sleep(SETTLE)
                self.assertTrue(self.program.running(), self.program.log_text())
                self.assertEqual(self.settings(), SETTINGS.encode())
                self.assertEqual(harness.visible_windows(self.display, classname="kalupa"), [self.window])
                # No message followed the answer.
                self.assertEqual(harness.visible_windows(self.display, name="Kalupa"), [self.window])

    def test_log_off_asks_first_and_tells_when_the_login_manager_cannot_be_reached(self):
        # No: nothing happens.
        self.question("l", "Windows のログオフ")
        harness.xdotool(self.display, "key", "n")
        harness.wait_until(lambda: not harness.visible_windows(self.display, name="Windows のログオフ"),
                           timeout=5, what="the question to close")
        time.sleep(SETTLE)
        self.assertEqual(harness.visible_windows(self.display, name="Kalupa"), [self.window])

        # Yes: the bus the harness gives leads nowhere, and the gauge says so.
        self.question("l", "Windows のログオフ")
        harness.xdotool(self.display, "key", "y")
        message = harness.wait_for_window(self.display, name="Kalupa", timeout=10, known=[self.window])
        self.assertEqual(harness.visible_windows(self.display, name="Windows のログオフ"), [])
        self.wait_for_keyboard(message, "the message to take the keyboard")
        harness.xdotool(self.display, "key", "Return")
        self.wait_gone(message, "the message to close")
        time.sleep(SETTLE)
        self.assertTrue(self.program.running(), self.program.log_text())
        self.assertEqual(self.settings(), SETTINGS.encode())
        self.assertEqual(self.position(), POSITION)


if __name__ == "__main__":
    harness.main()
