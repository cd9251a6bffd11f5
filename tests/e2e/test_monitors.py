"""The gauge and the monitors, with a window manager and without one: a
gauge that no monitor shows, or shows only in part, comes back wholly onto
one, at start and when the monitors change, while Kalupa.ini keeps what it
holds until the next save; the first start's place lies wholly on the
primary monitor at any scale; the edges are the outer borders of every
monitor and follow a change of resolution; a drag into an edge and a menu
open at an edge are never cut short."""

import signal
import subprocess
import time
import unittest

import harness

TWIPS_PER_PIXEL = 15
SIZE = (111, 55)
# Long enough for dozens of the gauge's 10 ms looks at the pointer.
SETTLE = 0.3
# 0.88 of a 1024 x 768 primary monitor.
DEFAULT_PLACE = (901, 676)


def settings_for(left, top):
    return "[Kalupa]\nX=%d\nY=%d\n" % (left * TWIPS_PER_PIXEL, top * TWIPS_PER_PIXEL)


class MonitorTest(unittest.TestCase):
    window_manager = False

    def start(self, screen=(1024, 768), monitors=None, settings=None, environment=None):
        """The gauge started on a screen of that size, divided into monitors
        (harness.set_monitors) where given."""
        self.session = harness.Session(harness.options.binary, window_manager=self.window_manager,
                                       screen=screen).__enter__()
        self.addCleanup(self.session.__exit__, None, None, None)
        self.display = self.session.display
        if monitors:
            harness.set_monitors(self.display, monitors)
        if settings is not None:
            self.session.folder.write_text("Kalupa.ini", settings)
        self.program = self.session.start(extra_environment=environment)
        self.window = self.session.find_window()

    def position(self):
        geometry = harness.window_geometry(self.display, self.window)
        return geometry.x, geometry.y

    def wait_for_position(self, expected, what):
        try:
            harness.wait_until(lambda: self.position() == expected, timeout=5, what=what)
        except harness.HarnessError:
            pass
        self.assertEqual(self.position(), expected, what)

    def settings(self):
        return self.session.folder.read_text("Kalupa.ini")

    def state(self):
        return harness.map_state(self.display, self.window)

    def wait_for_state(self, state, what):
        harness.wait_until(lambda: self.state() == state, timeout=5, what=what)

    def assert_state_stays(self, state, what):
        time.sleep(SETTLE)
        self.assertEqual(self.state(), state, what)

    def visit(self, *points):
        for point in points:
            harness.move_pointer(self.display, *point)
            time.sleep(0.05)

    def toggle_at(self, edge, middle, state, what):
        """Visits middle, then edge: the gauge ends in state."""
        self.visit(middle)
        time.sleep(0.1)
        self.visit(edge)
        self.wait_for_state(state, what)

    def saved_after_the_end(self):
        self.program.send_signal(signal.SIGTERM)
        self.assertEqual(self.program.wait(), 0, self.program.log_text())
        return tuple(int(harness.setting(self.session.folder, key)) // TWIPS_PER_PIXEL for key in ("X", "Y"))


class PlacementAtStart(MonitorTest):
    # (what, screen, monitors, settings, environment, where the gauge shows in device pixels, its size there,
    #  the place saved at the end in logical pixels)
    CASES = (
        ("a monitor unplugged since the last save", (2048, 768), [("left", 0, 0, 1024, 768, True)],
         settings_for(1500, 300), None, DEFAULT_PLACE, SIZE, DEFAULT_PLACE),
        ("a smaller screen", (800, 600), None, settings_for(900, 700), None, (689, 528), SIZE, (689, 528)),
        ("cut off at the right", (1024, 768), None, settings_for(1013, 300), None, (913, 300), SIZE, (913, 300)),
        ("saved at 1x, started at 2x", (1280, 800), None, "[Kalupa]\nX=16890\nY=10560\n", {"QT_SCALE_FACTOR": "2"},
         (1058, 690), (222, 110), (529, 345)),
        ("first start at 2x on 1600 x 900", (1600, 900), None, None, {"QT_SCALE_FACTOR": "2"}, (1378, 790),
         (222, 110), (689, 395)),
        ("a hand-written huge X", (1024, 768), None, "[Kalupa]\nX=99999999999\nY=4500\n", None, DEFAULT_PLACE, SIZE,
         DEFAULT_PLACE),
        ("far left of and above the screen", (1024, 768), None, "[Kalupa]\nX=-999999\nY=-999999\n", None,
         DEFAULT_PLACE, SIZE, DEFAULT_PLACE),
    )

    def test_a_gauge_no_monitor_shows_wholly_starts_wholly_on_one(self):
        for what, screen, monitors, settings, environment, place, size, saved in self.CASES:
            with self.subTest(what):
                self.start(screen, monitors, settings, environment)
                geometry = harness.window_geometry(self.display, self.window)
                self.assertEqual(((geometry.x, geometry.y), (geometry.width, geometry.height)), (place, size))
                time.sleep(SETTLE)
                if settings is None:
                    self.assertIsNone(harness.read_profile(self.session.folder.path("Kalupa.ini")))
                else:
                    self.assertEqual(self.settings(), settings, "Kalupa.ini keeps its place until a save")
                self.assertEqual(self.saved_after_the_end(), saved)
                # Each case on an X server of its own, ended before the next.
                self.session.__exit__(None, None, None)


class PlacementAtStartWithWindowManager(PlacementAtStart):
    window_manager = True


class MonitorChanges(MonitorTest):
    # Where the gauge goes when its monitor is unplugged: the default place,
    # or, where the window manager brings it onto a monitor first, where that
    # puts it.
    unplugged_place = DEFAULT_PLACE

    def test_a_gauge_on_an_unplugged_monitor_comes_back(self):
        self.start((2048, 768), [("left", 0, 0, 1024, 768, True), ("right", 1024, 0, 1024, 768, False)],
                   settings_for(1500, 300))
        self.assertEqual(self.position(), (1500, 300))
        # The pointer stays on the monitor that stays, as a real server keeps it.
        self.visit((512, 384))
        harness.remove_monitor(self.display, "right")
        if self.unplugged_place:
            self.wait_for_position(self.unplugged_place, "the gauge at the default place")
        else:
            harness.wait_until(lambda: self.position()[0] + SIZE[0] <= 1024, timeout=5,
                               what="the gauge back on the left monitor")
        left, top = self.position()
        self.assertTrue(0 <= left <= 1024 - SIZE[0] and 0 <= top <= 768 - SIZE[1], (left, top))
        self.assert_state_stays("IsViewable", "the gauge shown")
        self.assertEqual(self.settings(), settings_for(1500, 300), "Kalupa.ini keeps its place until a save")
        self.assertEqual(self.saved_after_the_end(), (left, top))

    def test_a_resolution_change_moves_the_gauge_and_the_edges(self):
        self.start((1600, 900), settings=settings_for(1150, 300))
        middle = (600, 450)
        self.toggle_at((1599, 450), middle, "IsUnMapped", "the gauge hidden at the right edge of 1600")
        self.toggle_at((1599, 450), middle, "IsViewable", "the gauge shown at the right edge of 1600")
        harness.set_resolution(self.display, 1200, 900)
        # Cut off by the new right border: moved back to end at it.
        self.wait_for_position((1200 - SIZE[0], 300), "the gauge within 1200 pixels")
        self.toggle_at((1199, 450), middle, "IsUnMapped", "the gauge hidden at the right edge of 1200")
        self.toggle_at((1199, 450), middle, "IsViewable", "the gauge shown at the right edge of 1200")
        harness.set_resolution(self.display, 1600, 900)
        harness.wait_until(lambda: harness.xdotool(self.display, "getdisplaygeometry").split() == ["1600", "900"],
                           what="the screen 1600 wide again")
        # Two toggles at the top edge, which both sizes share: the program has
        # gone round its event loop since the change came.
        self.toggle_at((600, 0), middle, "IsUnMapped", "the gauge hidden at the top edge")
        self.toggle_at((600, 0), middle, "IsViewable", "the gauge shown at the top edge")
        self.visit(middle)
        time.sleep(0.1)
        self.visit((1199, 450))
        self.assert_state_stays("IsViewable", "1199 is inside the grown screen, no edge")
        self.toggle_at((1599, 450), middle, "IsUnMapped", "the gauge hidden at the right edge of 1600 again")
        self.assertEqual(self.position(), (1200 - SIZE[0], 300))


class MonitorChangesWithWindowManager(MonitorChanges):
    window_manager = True
    # openbox itself moves a window that no monitor shows onto one.
    unplugged_place = None


class UnequalMonitors(MonitorTest):
    """A 1280 x 800 monitor with a 1280 x 600 one to its right: the shorter
    one's bottom is an edge, the seam is none."""

    def setUp(self):
        self.start((2560, 800), [("tall", 0, 0, 1280, 800, True), ("short", 1280, 0, 1280, 600, False)],
                   settings_for(300, 300))

    def test_every_outer_border_is_an_edge(self):
        for edge, middle in (((1500, 599), (1500, 300)), ((300, 799), (300, 300)), ((2559, 300), (1500, 300)),
                             ((1279, 700), (1000, 700)), ((1500, 0), (1500, 300)), ((0, 300), (300, 300))):
            with self.subTest(edge=edge):
                self.toggle_at(edge, middle, "IsUnMapped", "the gauge hidden at %r" % (edge,))
                self.toggle_at(edge, middle, "IsViewable", "the gauge shown at %r" % (edge,))

    def test_the_seam_and_the_rows_above_the_shorter_bottom_are_no_edges(self):
        self.visit((1000, 300))
        time.sleep(0.1)
        self.visit((1279, 300), (1280, 300), (1500, 300), (1280, 300), (1279, 300), (1279, 599), (1500, 598))
        self.assert_state_stays("IsViewable", "no edge on the way")


class SecondMonitorAtScaleTwo(MonitorTest):
    """At QT_SCALE_FACTOR=2 a place on a monitor that is not at 0,0 is kept:
    Qt puts each monitor at its top-left in device pixels and halves only
    what lies inside it, so such a place is not half its device pixels."""

    MONITORS = [("L", 0, 0, 1280, 1024, True), ("R", 1280, 0, 640, 480, False)]
    # Device pixels 1400, 100 on R: 1280 + 120 / 2 logical pixels across.
    ON_RIGHT = (1400, 100)
    SAVED = ((1280 + 60) * TWIPS_PER_PIXEL, 50 * TWIPS_PER_PIXEL)

    def test_a_place_on_the_second_monitor_round_trips_and_outlasts_a_monitor_change(self):
        settings = "[Kalupa]\nX=%d\nY=%d\n" % self.SAVED
        for start in range(2):
            with self.subTest(start=start):
                self.start((1920, 1500), self.MONITORS, settings, {"QT_SCALE_FACTOR": "2"})
                self.assertEqual(self.position(), self.ON_RIGHT)
                if start == 1:
                    # A monitor added far from R leaves the gauge where it is.
                    subprocess.run(["xrandr", "--setmonitor", "far", "640/169x476/126+0+1024", "none"],
                                   env=harness.tool_environment(self.display), capture_output=True, timeout=10,
                                   check=True)
                    time.sleep(SETTLE)
                    self.assertEqual(self.position(), self.ON_RIGHT)
                self.program.send_signal(signal.SIGTERM)
                self.assertEqual(self.program.wait(), 0, self.program.log_text())
                self.assertEqual(tuple(int(harness.setting(self.session.folder, key)) for key in ("X", "Y")),
                                 self.SAVED)
                settings = self.settings()
                self.session.__exit__(None, None, None)


class DragAndMenuAtAnEdge(MonitorTest):
    # The window manager may hold a window back at the screen's edge as it
    # is dragged there (openbox resists), so the drag's end is read back.
    def setUp(self):
        self.start(settings=settings_for(300, 300))

    def test_a_drag_into_an_edge_goes_on_and_ends_where_it_is_let_go(self):
        start = self.position()
        # Pressed in the gauge's margin, dragged until the pointer is at the
        # left edge and then into the bottom-left corner.
        harness.drag(self.display, (start[0] + 2, start[1] + 27), (-(start[0] + 2), 0), release=False)
        try:
            harness.move_pointer(self.display, 0, 767)
            self.assert_state_stays("IsViewable", "the gauge shown while dragged along the edge")
        finally:
            harness.xdotool(self.display, "mouseup", 1)
        self.assert_state_stays("IsViewable", "the gauge shown where the drag ended, the pointer on the edge")
        ended = self.position()
        self.assertLess(ended[0], 20, "the gauge went with the pointer to the left edge")
        self.assertGreater(ended[1], 600, "and down into the corner")
        self.toggle_at((0, 384), (500, 384), "IsUnMapped", "the next visit to an edge hides it")
        self.toggle_at((0, 384), (500, 384), "IsViewable", "and the next shows it")
        self.assertEqual(self.position(), ended)
        self.assertEqual(self.saved_after_the_end(), ended)

    def test_an_edge_touched_while_the_menu_is_open_leaves_the_gauge_and_its_menu(self):
        left, top = self.position()
        harness.move_pointer(self.display, left + 2, top + 27)
        harness.xdotool(self.display, "click", 3)
        menu = harness.wait_for_window(self.display, classname="kalupa", timeout=5, known=[self.window])
        self.visit((500, 384), (0, 384))
        self.assert_state_stays("IsViewable", "the gauge shown while its menu is open at an edge")
        self.assertIn(menu, harness.visible_windows(self.display, classname="kalupa"))
        harness.xdotool(self.display, "key", "Escape")
        harness.wait_until(lambda: menu not in harness.visible_windows(self.display, classname="kalupa"),
                           timeout=5, what="the menu to close")
        self.assert_state_stays("IsViewable", "the pointer has to leave the edge first")
        self.toggle_at((0, 384), (500, 384), "IsUnMapped", "the next visit to an edge hides it")
        self.assertEqual(self.position(), (left, top))


class DragAndMenuAtAnEdgeWithWindowManager(DragAndMenuAtAnEdge):
    window_manager = True


if __name__ == "__main__":
    harness.main()
