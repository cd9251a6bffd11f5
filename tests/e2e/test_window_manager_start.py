"""The gauge and the window manager starting together, as a session's
autostart or an .xinitrc's "openbox & kalupa" starts them: the gauge is shown
and managed every time. openbox loses a map request that reaches it while it
is still starting, which leaves the window unmapped, seen by no one, unless
the gauge asks again; a start at the same moment falls in that time now and
then, one during a slow start of openbox every time. A window
manager that comes only once the gauge is there takes it over, and the gauge
stays shown."""

import re
import subprocess
import unittest

import harness

SETTINGS = "[Kalupa]\r\nX=4500\r\nY=4500\r\n"
PLACE = (300, 300)
GAUGE_SIZE = (111, 55)
LEFT_OUT = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}
# A menu that openbox takes more than a second to read as it starts: a gauge
# started once openbox has said it is the window manager is shown during
# that time every time, where the same start with openbox's own short menu
# falls in it only now and then.
LONG_MENU = ('<?xml version="1.0"?>\n<openbox_menu xmlns="http://openbox.org/3.4/menu">\n'
             '<menu id="root-menu" label="Openbox">\n%s</menu>\n</openbox_menu>\n' % "".join(
                 '<item label="Entry %d"><action name="Execute"><command>true</command></action></item>\n' % entry
                 for entry in range(30000)))
# How each round starts the two: openbox and then at once the gauge, or the
# gauge once a slow openbox has said it is the window manager.
STARTS = [("together", None, False)] * 6 + [("during a slow start", LONG_MENU, True)] * 2


def gauge_window(display):
    """The gauge's window, mapped or not, once the program has made it; None before."""
    result = subprocess.run(["xwininfo", "-root", "-tree"], env=harness.tool_environment(display),
                            capture_output=True, text=True, timeout=harness.DEFAULT_TIMEOUT)
    windows = re.findall(r"^\s*(0x[0-9a-fA-F]+) \"Kalupa\":", result.stdout, re.MULTILINE)
    return int(windows[0], 16) if len(windows) == 1 else None


def state_of(display, window):
    """What the test asks of the gauge's window: how the X server shows it,
    whether a window manager manages it, its place and size, and the states
    it was given."""
    geometry = harness.window_geometry(display, window)
    return {
        "map state": harness.map_state(display, window),
        "managed": "Normal" in harness.window_property(display, window, "WM_STATE"),
        "place": (geometry.x, geometry.y),
        "size": (geometry.width, geometry.height),
        "left out": LEFT_OUT <= harness.window_atoms(display, window, "_NET_WM_STATE"),
    }


SHOWN_AND_MANAGED = {"map state": "IsViewable", "managed": True, "place": PLACE, "size": GAUGE_SIZE,
                     "left out": True}


class WindowManagerStart(unittest.TestCase):
    def check_shown_and_managed(self, session, window):
        try:
            harness.wait_until(lambda: state_of(session.display, window) == SHOWN_AND_MANAGED, timeout=10,
                               what="the gauge shown and managed")
        except harness.HarnessError:
            pass
        self.assertEqual(state_of(session.display, window), SHOWN_AND_MANAGED, session.logs())

    def test_the_gauge_started_with_the_window_manager_is_shown_every_time(self):
        for round, (start, menu, after_announcement) in enumerate(STARTS):
            with self.subTest(round=round, start=start), harness.Session(harness.options.binary) as session:
                session.folder.write_text("Kalupa.ini", SETTINGS)
                openbox = session.start_window_manager(wait=False, menu=menu)
                if after_announcement:
                    harness.wait_until(openbox.announced, what="openbox to say it is the window manager")
                program = session.start()
                window = harness.wait_until(lambda: gauge_window(session.display), what="the gauge's window")
                self.check_shown_and_managed(session, window)
                self.assertTrue(program.running(), session.logs())

    def test_a_window_manager_started_later_takes_the_gauge_over_and_it_stays_shown(self):
        # Once the gauge's window exists, its own map request races with the
        # window manager's start; once it is shown, the window manager finds it.
        arrivals = {
            "made": lambda display, window: True,
            "shown": lambda display, window: harness.map_state(display, window) == "IsViewable",
        }
        for arrival, ready in arrivals.items():
            for round in range(3):
                with self.subTest(arrival=arrival, round=round), harness.Session(harness.options.binary) as session:
                    session.folder.write_text("Kalupa.ini", SETTINGS)
                    program = session.start()
                    window = harness.wait_until(lambda: gauge_window(session.display), what="the gauge's window")
                    harness.wait_until(lambda: ready(session.display, window), what="the gauge %s" % arrival)
                    session.start_window_manager(wait=False)
                    self.check_shown_and_managed(session, window)
                    # The window manager has dealt with all that came before:
                    # nothing it did since took the gauge away.
                    harness.WindowManagerMarker(session).wait()
                    self.assertEqual(state_of(session.display, window), SHOWN_AND_MANAGED, session.logs())
                    self.assertTrue(program.running(), session.logs())


if __name__ == "__main__":
    harness.main()
