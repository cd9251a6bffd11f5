"""The gauge never takes the keyboard from the program the user types into
(an xterm here, under openbox): neither when it starts nor when a screen
edge shows it again, as on Windows, where a program in the background
cannot take the foreground. A click on the gauge still makes it active."""

import os
import time
import unittest

import harness

SETTINGS = "[Kalupa]\r\nX=4500\r\nY=4500\r\n"
MIDDLE = (512, 384)
EDGE = (0, 384)
# Long enough for dozens of the gauge's 10 ms looks at the pointer.
REST = 0.3
TYPED = "typed while the gauge shows"


class KeyboardFocus(unittest.TestCase):
    def setUp(self):
        self.session = harness.Session(harness.options.binary, window_manager=True).__enter__()
        self.addCleanup(self.session.__exit__, None, None, None)
        self.display = self.session.display
        self.session.folder.write_text("Kalupa.ini", SETTINGS)
        self.marker = harness.WindowManagerMarker(self.session)

    def start_terminal(self):
        """An xterm that writes the first line typed into it to a file and ends, made the active window."""
        self.typed_path = os.path.join(self.session.folder.root, "typed-%d.txt" % len(self.session.helpers))
        known = harness.visible_windows(self.display, classname="xterm")
        self.session.start_helper(["xterm", "-geometry", "60x10+500+400", "-e", "sh", "-c",
                                   'read line && printf %s "$line" > "$0"', self.typed_path])
        self.terminal = harness.wait_for_window(self.display, classname="xterm", known=known)
        harness.xdotool(self.display, "windowactivate", "--sync", self.terminal)
        harness.wait_until(lambda: harness.active_window(self.display) == self.terminal, timeout=5,
                           what="the xterm to be active")

    def start_gauge(self):
        self.program = self.session.start()
        self.window = self.session.find_window()

    def toggle_at_edge(self, state):
        harness.move_pointer(self.display, *MIDDLE)
        time.sleep(REST)
        harness.move_pointer(self.display, *EDGE)
        harness.wait_until(lambda: harness.map_state(self.display, self.window) == state, timeout=5,
                           what="the gauge's map state %s" % state)

    def assert_typing_reaches_the_terminal(self):
        # Whatever the gauge asked of the window manager on showing has been dealt with.
        self.marker.wait()
        self.assertEqual(harness.active_window(self.display), self.terminal)
        harness.move_pointer(self.display, *MIDDLE)
        harness.xdotool(self.display, "type", "--delay", 20, TYPED)
        harness.xdotool(self.display, "key", "Return")
        harness.wait_until(lambda: os.path.exists(self.typed_path), timeout=5, what="the xterm to get the line")
        with open(self.typed_path, encoding="utf-8") as source:
            self.assertEqual(source.read(), TYPED)
        self.assertEqual(harness.map_state(self.display, self.window), "IsViewable")

    def test_the_typed_line_reaches_the_terminal(self):
        cases = (("the gauge started", 0), ("an edge showed the gauge again", 2), ("it was shown twice", 4))
        for case, toggles in cases:
            with self.subTest(case=case):
                self.start_terminal()
                if not self.session.programs:
                    self.start_gauge()
                for number in range(toggles):
                    self.toggle_at_edge("IsUnMapped" if number % 2 == 0 else "IsViewable")
                self.assert_typing_reaches_the_terminal()

    def test_a_click_on_the_gauge_still_makes_it_active(self):
        self.start_gauge()
        self.start_terminal()
        harness.move_pointer(self.display, 302, 327)
        harness.xdotool(self.display, "click", 1)
        harness.wait_until(lambda: harness.active_window(self.display) == self.window, timeout=5,
                           what="the gauge to be active")
        self.assertTrue(self.program.running(), self.program.log_text())


if __name__ == "__main__":
    harness.main()
