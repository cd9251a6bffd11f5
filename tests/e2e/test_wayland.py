"""The gauge under Wayland on headless compositors, over a fullscreen native
Wayland window that covers the screen: XWayland never sees the pointer
there, and the compositor tells the gauge where it is: KWin through the
gauge's script, GNOME Shell through the gauge's extension. The pointer is
the compositor's own, driven through KWin's fake input or the Shell's
remote desktop."""

import contextlib
import os
import re
import select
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
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
# The GNOME Shell extension in each of its forms; the shell under test gets
# the one it loads.
EXTENSION_FORMS = os.path.join(SOURCE, "platform", "compositor", "gnome-extension")


def client(name):
    return os.path.join(harness.options.clients, name)


class Reports:
    """Watches the sandbox's bus for the positions sent to the gauge."""

    def __init__(self, sandbox):
        self.monitor = subprocess.Popen(
            ["dbus-monitor", "--address", sandbox.bus_address, "--monitor",
             "type='method_call',interface='org.kalupa.Pointer',member='Moved'"],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=sandbox.environment)
        self.printed = ""
        # It is watching once the bus has taken its name back.
        self._wait_for("member=NameLost", "dbus-monitor to start watching the bus")

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.monitor.kill()
        self.monitor.wait()
        self.monitor.stdout.close()

    def wait_for_one(self):
        self._wait_for("member=Moved", "the compositor's first report of the pointer")

    def _wait_for(self, text, what):
        """Waits until dbus-monitor has printed text, which it then forgets."""
        def printed_text():
            output = self.monitor.stdout.fileno()
            while select.select([output], [], [], 0)[0]:
                chunk = os.read(output, 65536)
                if not chunk:
                    raise harness.HarnessError("dbus-monitor ended:\n%s" % self.printed)
                self.printed += chunk.decode(errors="replace")
            found = self.printed.find(text)
            if found < 0:
                return False
            self.printed = self.printed[found + len(text):]
            return True

        try:
            harness.wait_until(printed_text, timeout=15, what=what)
        except BaseException:
            self.__exit__()
            raise


class CompositorTest:
    """The gauge on a compositor; a subclass starts the compositor
    (self.compositor, with move and click) and the fullscreen window
    (self.window) with start_compositor in setUpClass."""

    @classmethod
    def start_compositor(cls, make):
        """Starts the compositor that make(sandbox) gives, in a sandbox of the
        class's own, with the fullscreen native window on it and the pointer's
        driver; all of it goes when the class's tests have run."""
        cls.sandbox = compositors.Sandbox()
        try:
            cls.compositor = make(cls.sandbox)
            cls.window = compositors.FullscreenWindow(cls.sandbox, client("kalupa_fullscreen_window"),
                                                      cls.compositor.wayland_display)
            cls.compositor.start_pointer(cls.window)
        except BaseException:
            cls.sandbox.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.sandbox.stop()

    def setUp(self):
        script = os.path.join(os.path.dirname(harness.options.binary), "kalupa-pointer.js")
        self.session = harness.Session(harness.options.binary, skins=[script], display=self.compositor.display)
        self.session.__enter__()
        self.addCleanup(self.session.__exit__, None, None, None)
        self.compositor.move(*MIDDLE)
        self.window.clicks.clear()

    def gauge_environment(self):
        return {"WAYLAND_DISPLAY": self.compositor.wayland_display, "XDG_SESSION_TYPE": "wayland",
                "DBUS_SESSION_BUS_ADDRESS": self.sandbox.bus_address}

    def start_gauge(self, reported=True, **environment):
        """Starts the gauge and finds its window; with reported, also waits
        until the compositor has told it where the pointer is. Until then the
        gauge knows only what XWayland says, and a pointer that reached an
        edge before the compositor's first report would arrive unseen."""
        variables = self.gauge_environment()
        variables.update(environment)
        with Reports(self.sandbox) if reported else contextlib.nullcontext() as reports:
            self.gauge = self.session.start(extra_environment=variables)
            window = self.session.find_window(timeout=20)
            if reported:
                reports.wait_for_one()
                # Dozens of ticks for the gauge to take it in.
                time.sleep(SETTLE)
        return self.gauge, window

    def wait_for_state(self, window, state):
        # The wait ends as soon as the state is there; its bound leaves room for
        # a machine so loaded that the compositor's report and the next tick
        # each wait for a processor (seen to take over 5 s beside 15 busy loops).
        try:
            harness.wait_until(lambda: harness.map_state(self.compositor.display, window) == state, timeout=15,
                               what="the gauge's map state %s" % state)
        except harness.HarnessError as error:
            raise harness.HarnessError("%s\nthe gauge said:\n%s\nthe compositor's log ends:\n%s"
                                       % (error, self.gauge.log_text(), compositors.log_tail(self.compositor.log)))

    def assert_state_stays(self, window, state):
        time.sleep(SETTLE)
        self.assertEqual(harness.map_state(self.compositor.display, window), state)

    def blind_lines(self, program):
        return [line for line in program.log_text().splitlines() if line.startswith(BLIND)]

    def check_each_edge(self, window, click=False):
        """Each edge hides the gauge and the next visit shows it; with click,
        a click at the middle and at the edge each time, which the native
        window must get, every one."""
        made = []
        for edge in EDGES:
            with self.subTest(edge=edge):
                for state in ("IsUnMapped", "IsViewable"):
                    for where in (MIDDLE, edge):
                        self.compositor.move(*where)
                        if click:
                            self.compositor.click()
                            made.append(where)
                        if where == MIDDLE:
                            time.sleep(0.1)
                    self.wait_for_state(window, state)
                    self.assert_state_stays(window, state)
        self.assertEqual(self.window.all_clicks(len(made)), made)

    def check_blind(self, why, **environment):
        """The gauge says once why its edge toggle may be blind, and runs."""
        program, window = self.start_gauge(reported=False, **environment)
        harness.wait_until(lambda: self.blind_lines(program), timeout=5, what="the line that says why")
        lines = self.blind_lines(program)
        self.assertEqual(len(lines), 1, program.log_text())
        self.assertIn(why, lines[0])
        self.assertEqual(harness.map_state(self.compositor.display, window), "IsViewable")
        self.assertTrue(program.running(), program.log_text())
        program.stop()



class CompositorEdges(CompositorTest):
    """What the gauge does on every compositor that reports the pointer."""

    def test_each_edge_toggles_the_gauge_and_the_native_window_gets_every_click(self):
        program, window = self.start_gauge()
        self.check_each_edge(window, click=True)
        self.assertEqual(self.blind_lines(program), [])
        self.assertTrue(program.running(), program.log_text())

    def test_a_position_from_another_program_on_the_bus_changes_nothing(self):
        program, window = self.start_gauge()
        self.compositor.move(0, 400)
        self.wait_for_state(window, "IsUnMapped")
        self.compositor.move(*MIDDLE)
        time.sleep(0.1)
        for x, y in ((0, 0), (0, 400), (640, 0), (1279, 799)):
            result = subprocess.run(
                ["dbus-send", "--bus=" + self.sandbox.bus_address, "--print-reply", "--type=method_call",
                 "--dest=org.kalupa.Gauge", "/org/kalupa/Gauge", "org.kalupa.Pointer.Moved", "int32:%d" % x,
                 "int32:%d" % y, "int32:0", "int32:0", "int32:1280", "int32:800"],
                env=self.sandbox.environment, capture_output=True, text=True, timeout=10)
            self.assertIn("AccessDenied", result.stderr)
            self.assert_state_stays(window, "IsUnMapped")
        # The compositor itself is still heard.
        self.compositor.move(0, 400)
        self.wait_for_state(window, "IsViewable")

    def test_without_the_session_bus_the_gauge_says_why_in_one_line_and_runs(self):
        self.check_blind("the session bus cannot be reached",
                         DBUS_SESSION_BUS_ADDRESS="unix:path=" + self.sandbox.path("no-bus"))


class KWinEdges(CompositorEdges, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.start_compositor(lambda sandbox: compositors.KWin(sandbox, client("kalupa_fake_pointer")))

    def wait_for_script(self, loaded):
        harness.wait_until(lambda: self.compositor.script_loaded("kalupa-pointer") == loaded, timeout=5,
                           what="the gauge's KWin script %s" % ("loaded" if loaded else "gone"))

    def test_the_script_goes_with_the_gauge_and_one_left_by_a_crash_is_replaced(self):
        program, window = self.start_gauge()
        self.wait_for_script(True)
        program.send_signal(signal.SIGKILL)
        program.wait()
        self.assertTrue(self.compositor.script_loaded("kalupa-pointer"))

        program, window = self.start_gauge()
        self.check_each_edge(window)
        self.assertEqual(self.blind_lines(program), [])
        program.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait(), 0, program.log_text())
        self.assertFalse(self.compositor.script_loaded("kalupa-pointer"))

    def test_without_its_script_the_gauge_says_why_in_one_line_and_runs(self):
        os.remove(self.session.folder.path("kalupa-pointer.js"))
        self.check_blind("the KWin script ")
        self.assertFalse(self.compositor.script_loaded("kalupa-pointer"))


class GnomeShellTest(CompositorTest):
    enabled = True

    @classmethod
    def setUpClass(cls):
        def shell(sandbox):
            compositor = compositors.GnomeShell(sandbox, EXTENSION_FORMS, enabled=cls.enabled)
            # The X tools the harness runs need the XWayland's authority file.
            os.environ["XAUTHORITY"] = compositor.xauthority
            return compositor
        cls.start_compositor(shell)

    def gauge_environment(self):
        return dict(super().gauge_environment(), XAUTHORITY=self.compositor.xauthority)


class GnomeShellEdges(GnomeShellTest, CompositorEdges, unittest.TestCase):
    def test_the_shell_runs_the_form_of_the_extension_it_was_given(self):
        # State 1 is ENABLED: the form loaded and started; an old form on a
        # new shell would be OUT_OF_DATE (4) or ERROR (3).
        reply = self.sandbox.call("org.gnome.Shell", "/org/gnome/Shell",
                                  "org.gnome.Shell.Extensions.GetExtensionInfo", "string:kalupa-pointer@kalupa")
        state = re.search(r'string "state"\s+variant\s+double (\S+)', reply)
        self.assertIsNotNone(state, reply)
        self.assertEqual(float(state.group(1)), 1.0, reply)


class GnomeShellWithoutTheExtension(GnomeShellTest, unittest.TestCase):
    """The extension installed but not enabled: the X position, and the line
    that says how to enable it."""
    enabled = False

    def test_the_gauge_says_how_to_enable_the_extension_in_one_line_and_runs(self):
        self.check_blind("gnome-extensions enable kalupa-pointer@kalupa")


if __name__ == "__main__":
    harness.main()
