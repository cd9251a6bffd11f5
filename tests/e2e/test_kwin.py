"""The gauge on a headless KWin under Wayland, over a fullscreen native
Wayland window that covers the screen: XWayland never sees the pointer
there, and KWin, through the gauge's script, tells the gauge where it is. The
pointer is KWin's own, driven through its fake-input interface."""

import os
import signal
import subprocess
import time
import unittest

import compositors
import harness

MIDDLE = (640, 400)
EDGES = ((0, 400), (1279, 400), (640, 0), (640, 799))
BLIND = "kalupa: the edge toggle sees the pointer only over X windows: "
# Long enough for dozens of the gauge's 10 ms looks at the pointer.
SETTLE = 0.3


class KWinTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sandbox = compositors.Sandbox()
        try:
            cls.kwin = compositors.KWin(cls.sandbox, os.path.join(harness.options.clients, "kalupa_fake_pointer"))
            cls.window = compositors.FullscreenWindow(
                cls.sandbox, os.path.join(harness.options.clients, "kalupa_fullscreen_window"),
                cls.kwin.wayland_display)
            cls.kwin.start_pointer()
        except BaseException:
            cls.sandbox.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.sandbox.stop()

    def setUp(self):
        script = os.path.join(os.path.dirname(harness.options.binary), "kalupa-pointer.js")
        self.session = harness.Session(harness.options.binary, skins=[script], display=self.kwin.display)
        self.session.__enter__()
        self.addCleanup(self.session.__exit__, None, None, None)
        self.kwin.move(*MIDDLE)

    def start_gauge(self, **environment):
        variables = {"WAYLAND_DISPLAY": self.kwin.wayland_display, "XDG_SESSION_TYPE": "wayland",
                     "DBUS_SESSION_BUS_ADDRESS": self.sandbox.bus_address}
        variables.update(environment)
        program = self.session.start(extra_environment=variables)
        return program, self.session.find_window(timeout=20)

    def wait_for_state(self, window, state):
        harness.wait_until(lambda: harness.map_state(self.kwin.display, window) == state, timeout=5,
                           what="the gauge's map state %s" % state)

    def assert_state_stays(self, window, state):
        time.sleep(SETTLE)
        self.assertEqual(harness.map_state(self.kwin.display, window), state)

    def wait_for_script(self, loaded):
        harness.wait_until(lambda: self.kwin.script_loaded("kalupa-pointer") == loaded, timeout=5,
                           what="the gauge's KWin script %s" % ("loaded" if loaded else "gone"))

    def check_each_edge(self, window):
        for edge in EDGES:
            with self.subTest(edge=edge):
                for state in ("IsUnMapped", "IsViewable"):
                    self.kwin.move(*MIDDLE)
                    time.sleep(0.1)
                    self.kwin.move(*edge)
                    self.wait_for_state(window, state)

    def blind_lines(self, program):
        return [line for line in program.log_text().splitlines() if line.startswith(BLIND)]

    def test_each_edge_toggles_the_gauge_and_the_native_window_gets_every_click(self):
        program, window = self.start_gauge()
        self.wait_for_script(True)
        made = []
        for edge in EDGES:
            with self.subTest(edge=edge):
                for state in ("IsUnMapped", "IsViewable"):
                    self.kwin.move(*MIDDLE)
                    self.kwin.click()
                    made.append(MIDDLE)
                    time.sleep(0.1)
                    self.kwin.move(*edge)
                    self.kwin.click()
                    made.append(edge)
                    self.wait_for_state(window, state)
                    self.assert_state_stays(window, state)
        self.assertEqual(self.window.clicks(len(made)), made)
        self.assertEqual(self.blind_lines(program), [])
        self.assertTrue(program.running(), program.log_text())

    def test_the_script_goes_with_the_gauge_and_one_left_by_a_crash_is_replaced(self):
        program, window = self.start_gauge()
        self.wait_for_script(True)
        program.send_signal(signal.SIGKILL)
        program.wait()
        self.assertTrue(self.kwin.script_loaded("kalupa-pointer"))

        program, window = self.start_gauge()
        self.check_each_edge(window)
        self.assertEqual(self.blind_lines(program), [])
        program.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait(), 0, program.log_text())
        self.assertFalse(self.kwin.script_loaded("kalupa-pointer"))

    def test_a_position_from_another_program_on_the_bus_changes_nothing(self):
        program, window = self.start_gauge()
        self.wait_for_script(True)
        time.sleep(0.1)
        for x, y in ((0, 0), (0, 400), (640, 0), (0, 0)):
            result = subprocess.run(
                ["dbus-send", "--bus=" + self.sandbox.bus_address, "--print-reply", "--type=method_call",
                 "--dest=org.kalupa.Gauge", "/org/kalupa/Gauge", "org.kalupa.Pointer.Moved", "int32:%d" % x,
                 "int32:%d" % y, "int32:0", "int32:0", "int32:1280", "int32:800"],
                env=self.sandbox.environment, capture_output=True, text=True, timeout=10)
            self.assertIn("AccessDenied", result.stderr)
            self.assert_state_stays(window, "IsViewable")
        # The compositor itself is still heard.
        self.kwin.move(0, 400)
        self.wait_for_state(window, "IsUnMapped")

    def test_where_kwin_cannot_report_the_gauge_says_why_in_one_line_and_runs(self):
        os.remove(self.session.folder.path("kalupa-pointer.js"))
        cases = (
            ({}, "the KWin script "),
            ({"DBUS_SESSION_BUS_ADDRESS": "unix:path=" + self.sandbox.path("no-bus")},
             "the session bus cannot be reached"),
        )
        for environment, why in cases:
            with self.subTest(why=why):
                program, window = self.start_gauge(**environment)
                harness.wait_until(lambda: self.blind_lines(program), timeout=5, what="the line that says why")
                lines = self.blind_lines(program)
                self.assertEqual(len(lines), 1, program.log_text())
                self.assertIn(why, lines[0])
                self.assertEqual(harness.map_state(self.kwin.display, window), "IsViewable")
                self.assertFalse(self.kwin.script_loaded("kalupa-pointer"))
                self.assertTrue(program.running(), program.log_text())
                program.stop()


if __name__ == "__main__":
    harness.main()
