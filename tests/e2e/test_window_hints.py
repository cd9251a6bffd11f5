"""What the gauge and its About box tell the window manager (openbox here):
neither has a taskbar button or a place in pagers, the gauge also not after
a screen edge hid it and showed it again, the About box has a small title
bar with a close box and no minimise or maximise button, and neither window
can be resized, maximised or minimised: a minimised gauge, with no taskbar
button, could never be found again."""

import re
import subprocess
import time
import unittest

import harness

SETTINGS = "[Kalupa]\r\nX=4500\r\nY=4500\r\n"
# Long enough for dozens of the gauge's 10 ms looks at the pointer.
REST = 0.3
LEFT_OUT = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE"}
# _MOTIF_WM_HINTS: flags, functions, decorations, ...
MOTIF_FUNCTIONS = {"resize": 2, "move": 4, "minimize": 8, "maximize": 16, "close": 32}
MOTIF_DECORATIONS = {"title": 8, "minimize": 32, "maximize": 64}


atoms = harness.window_atoms
GAUGE_SIZE = (111, 55)
ABOUT_SIZE = (181, 43)
# What neither window may be offered, and what the window manager may be
# asked all the same.
NOT_OFFERED = {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
               "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN"}
REQUESTS = (
    ("maximise", ["wmctrl", "-i", "-r", "{window}", "-b", "add,maximized_vert,maximized_horz"]),
    ("full screen", ["wmctrl", "-i", "-r", "{window}", "-b", "add,fullscreen"]),
    ("resize", ["xdotool", "windowsize", "{window}", "400", "300"]),
    ("minimise", ["xdotool", "windowminimize", "{window}"]),
)
NOT_STATES = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_FULLSCREEN",
              "_NET_WM_STATE_HIDDEN"}


def size_hints(display, window):
    """The program's minimum and maximum size from WM_NORMAL_HINTS, each (width, height) or None."""
    text = harness.window_property(display, window, "WM_NORMAL_HINTS")
    found = {}
    for kind in ("minimum", "maximum"):
        match = re.search(r"program specified %s size: (\d+) by (\d+)" % kind, text)
        found[kind] = (int(match.group(1)), int(match.group(2))) if match else None
    return found["minimum"], found["maximum"]


def cardinals(display, window, name):
    text = harness.window_property(display, window, name)
    return [int(value, 0) for value in re.findall(r"(?:0x)?[0-9a-fA-F]+", text.partition(" = ")[2])]


class WindowHints(unittest.TestCase):
    def setUp(self):
        self.session = harness.Session(harness.options.binary, window_manager=True).__enter__()
        self.addCleanup(self.session.__exit__, None, None, None)
        self.display = self.session.display
        self.session.folder.write_text("Kalupa.ini", SETTINGS)
        self.program = self.session.start()
        self.window = self.session.find_window()

    def wait_for_states(self, window, wanted):
        """The window's _NET_WM_STATE once it holds every wanted state."""
        try:
            harness.wait_until(lambda: wanted <= atoms(self.display, window, "_NET_WM_STATE"), timeout=5,
                               what="the states %s" % sorted(wanted))
        except harness.HarnessError:
            pass
        states = atoms(self.display, window, "_NET_WM_STATE")
        self.assertLessEqual(wanted, states)
        return states

    def test_the_gauge_is_left_out_of_taskbars_and_pagers_also_after_an_edge_hid_it(self):
        self.wait_for_states(self.window, LEFT_OUT)
        # The window manager drops a window's states when it is hidden.
        for state in ("IsUnMapped", "IsViewable"):
            harness.move_pointer(self.display, 512, 384)
            time.sleep(REST)
            harness.move_pointer(self.display, 0, 384)
            harness.wait_until(lambda: harness.map_state(self.display, self.window) == state, timeout=5,
                               what="the gauge's map state %s" % state)
        self.wait_for_states(self.window, LEFT_OUT)

    def unchanged(self, window, size):
        """Whether the window still shows at its own size, in no state the window manager may not give it."""
        geometry = harness.window_geometry(self.display, window)
        return ((geometry.width, geometry.height) == size and harness.map_state(self.display, window) == "IsViewable"
                and not atoms(self.display, window, "_NET_WM_STATE") & NOT_STATES
                and "Normal" in harness.window_property(self.display, window, "WM_STATE"))

    def check_requests_refused(self, window, size):
        """Asks the window manager to maximise, resize and minimise the window, and sees none of it happen."""
        self.assertEqual(size_hints(self.display, window), (size, size))
        allowed = harness.wait_until(lambda: atoms(self.display, window, "_NET_WM_ALLOWED_ACTIONS"), timeout=5,
                                     what="the allowed actions")
        self.assertLessEqual({"_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MOVE"}, allowed)
        self.assertFalse(allowed & NOT_OFFERED, allowed)
        marker = harness.WindowManagerMarker(self.session)
        for name, command in REQUESTS:
            with self.subTest(request=name):
                subprocess.run([part.format(window=window) for part in command],
                               env=harness.tool_environment(self.display), capture_output=True, timeout=10, check=True)
                marker.wait()
                try:
                    harness.wait_until(lambda: self.unchanged(window, size), timeout=5, what="the window as it was")
                except harness.HarnessError:
                    pass
                self.assertTrue(self.unchanged(window, size), "%r, %s, %s" % (
                    harness.window_geometry(self.display, window), harness.map_state(self.display, window),
                    harness.window_property(self.display, window, "_NET_WM_STATE")))
        self.assertTrue(self.program.running(), self.program.log_text())

    def test_the_gauge_offers_moving_closing_and_staying_above_and_refuses_the_rest(self):
        flags, functions = cardinals(self.display, self.window, "_MOTIF_WM_HINTS")[:2]
        self.assertEqual((flags & 1, functions), (1, MOTIF_FUNCTIONS["move"] | MOTIF_FUNCTIONS["close"]))
        allowed = harness.wait_until(lambda: atoms(self.display, self.window, "_NET_WM_ALLOWED_ACTIONS"), timeout=5,
                                     what="the gauge's allowed actions")
        self.assertLessEqual({"_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_ABOVE"}, allowed)
        self.assertNotIn("_NET_WM_ACTION_SHADE", allowed)
        self.check_requests_refused(self.window, GAUGE_SIZE)
        # The place is still the one the program chose.
        geometry = harness.window_geometry(self.display, self.window)
        self.assertEqual((geometry.x, geometry.y), (300, 300))

    def open_about(self):
        harness.move_pointer(self.display, 302, 327)
        harness.xdotool(self.display, "click", 3)
        harness.wait_for_window(self.display, classname="kalupa", timeout=5, known=[self.window])
        harness.xdotool(self.display, "key", "a")
        return harness.wait_for_window(self.display, name="About...", timeout=5)

    def test_the_about_box_cannot_be_resized_maximised_or_minimised(self):
        about = self.open_about()
        self.check_requests_refused(about, ABOUT_SIZE)

    def test_the_about_box_has_a_close_box_only_and_no_taskbar_button(self):
        about = self.open_about()
        self.wait_for_states(about, LEFT_OUT | {"_NET_WM_STATE_MODAL"})

        # What the window asks for.
        flags, functions, decorations = cardinals(self.display, about, "_MOTIF_WM_HINTS")[:3]
        self.assertEqual(flags & 3, 3, "functions and decorations given")
        self.assertTrue(functions & MOTIF_FUNCTIONS["close"] and functions & MOTIF_FUNCTIONS["move"])
        self.assertFalse(functions & (MOTIF_FUNCTIONS["minimize"] | MOTIF_FUNCTIONS["maximize"]))
        self.assertTrue(decorations & MOTIF_DECORATIONS["title"])
        self.assertFalse(decorations & (MOTIF_DECORATIONS["minimize"] | MOTIF_DECORATIONS["maximize"]))

        # What the window manager grants: it lists the actions its buttons offer.
        allowed = harness.wait_until(lambda: atoms(self.display, about, "_NET_WM_ALLOWED_ACTIONS"), timeout=5,
                                     what="the About box's allowed actions")
        self.assertLessEqual({"_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MOVE"}, allowed)
        self.assertFalse(allowed & NOT_OFFERED, allowed)
        # A title bar above, a thin border elsewhere.
        left, right, top, bottom = cardinals(self.display, about, "_NET_FRAME_EXTENTS")
        self.assertGreater(top, max(left, right, bottom))

        harness.xdotool(self.display, "key", "Return")
        harness.wait_until(lambda: not harness.visible_windows(self.display, name="About..."), timeout=5,
                           what="the About box to close")
        self.assertTrue(self.program.running(), self.program.log_text())


if __name__ == "__main__":
    harness.main()
