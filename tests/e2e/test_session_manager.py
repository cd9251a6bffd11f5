"""The gauge under an X session manager (xsm, driven by its own buttons): a
checkpoint saves the gauge's place and the gauge runs on, and so does a log
out that is cancelled; only the real end of the session ends it, with its
place saved. A second session client that reports every save as failed
(refusing_session_client) is what lets xsm cancel a log out."""

import argparse
import os
import re
import socket
import subprocess
import sys
import time
import unittest

import harness

SETTINGS = "[Kalupa]\r\nX=4500\r\nY=4500\r\n"
TWIPS_PER_PIXEL = 15
# The margin left of the bars, which no text covers, with the gauge at 300, 300.
ON_GAUGE = (302, 327)
TRAVEL = (50, 40)
SESSION_NAME = "gauge"

refusing_client = None


class IceLeftovers:
    """What xsm leaves in /tmp: it listens on a socket in /tmp/.ICE-unix,
    a folder that libICE makes where there is none and that nothing removes.
    Once xsm has ended, its socket goes (if it is still there and nobody
    listens on it), and so does the folder, if it was not there before and
    holds nothing of anyone else's."""

    FOLDER = "/tmp/.ICE-unix"

    def __init__(self):
        self.folder_was_there = os.path.isdir(self.FOLDER)
        self.sockets = []

    def note(self, address):
        """The socket files an ICE address lists (abstract ones, "@...", are
        no files)."""
        for entry in address.split(","):
            transport, _, place = entry.partition("/")
            path = place.partition(":")[2]
            if transport in ("local", "unix") and path.startswith(self.FOLDER + "/"):
                self.sockets.append(path)

    def remove(self):
        for path in self.sockets:
            probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                probe.connect(path)
            except ConnectionRefusedError:
                os.remove(path)
            except OSError:
                pass
            finally:
                probe.close()
        if not self.folder_was_there:
            try:
                os.rmdir(self.FOLDER)
            except OSError:
                pass


class SessionManager:
    """xsm on the session's display, with the program's home, so that the
    program finds the session's address and its key there."""

    def __init__(self, session):
        self.display = session.display
        home = session.folder.home
        address = os.path.join(home, "session-manager-address")
        # xsm starts what this file lists as its session; here that is only
        # a note of where it listens, for the programs the test starts.
        with open(os.path.join(home, ".xsmstartup"), "w", encoding="utf-8") as startup:
            startup.write("sh -c 'printf %%s \"$SESSION_MANAGER\" > %s'\n" % address)
        # libICE looks for the session's keys in the runtime folder before the
        # home; both sides are told where they are.
        self.keys = os.path.join(home, ".ICEauthority")
        self.process = session.start_helper(["xsm"], extra_environment={"HOME": home, "ICEAUTHORITY": self.keys})
        self.window = harness.wait_for_window(self.display, name="xsm: Default")
        self.address = harness.wait_until(lambda: os.path.exists(address) and open(address).read(),
                                          what="xsm's address")

    def environment(self):
        """What a program needs to join the session."""
        return {"SESSION_MANAGER": self.address, "ICEAUTHORITY": self.keys}

    def buttons(self, window):
        """The centres of the window's widgets on the screen, row by row from the top, each row from the left."""
        tree = subprocess.run(["xwininfo", "-tree", "-id", str(window)], env=harness.tool_environment(self.display),
                              capture_output=True, text=True, timeout=harness.DEFAULT_TIMEOUT, check=True).stdout
        boxes = [tuple(int(value) for value in box) for box in re.findall(
            r"^ {8}0x[0-9a-f]+ .*?(\d+)x(\d+)\+-?\d+\+-?\d+ +\+(-?\d+)\+(-?\d+)$", tree, re.MULTILINE)]
        return [(left + width // 2, top + height // 2) for width, height, left, top in
                sorted(boxes, key=lambda box: (box[3], box[2]))]

    def click(self, point):
        harness.move_pointer(self.display, *point)
        harness.xdotool(self.display, "click", 1)

    def press_in_dialog(self, title, which, session_name=None):
        """Presses a button of the bottom row of the dialog with that title,
        the which-th from the left, after typing the session's name into
        its first field where one is given."""
        dialog = harness.wait_for_window(self.display, name=title)
        widgets = self.buttons(dialog)
        if session_name is not None:
            # With no window manager, the keyboard goes where the program asks:
            # to the dialog, and there to the field under the pointer.
            self.click(widgets[1])
            harness.xdotool(self.display, "windowfocus", "--sync", dialog)
            harness.xdotool(self.display, "type", session_name)
        bottom = [point for point in widgets if point[1] == widgets[-1][1]]
        self.click(bottom[which])
        harness.wait_until(lambda: not harness.visible_windows(self.display, name=title),
                           what="xsm's %r dialog to close" % title)

    def checkpoint(self):
        self.click(self.buttons(self.window)[2])
        # xsm saves a session only under a name.
        self.press_in_dialog("Checkpoint", 0, SESSION_NAME)

    def shut_down(self, with_checkpoint):
        """The end of the session, from the Shutdown button's menu."""
        shutdown = self.buttons(self.window)[3]
        harness.move_pointer(self.display, *shutdown)
        harness.xdotool(self.display, "mousedown", 1)
        menu = harness.wait_until(lambda: self.menu_window(), what="xsm's Shutdown menu")
        geometry = harness.window_geometry(self.display, menu)
        entry_height = geometry.height // 2
        harness.move_pointer(self.display, geometry.x + geometry.width // 2,
                             geometry.y + entry_height // 2 + (0 if with_checkpoint else entry_height))
        harness.xdotool(self.display, "mouseup", 1)
        if with_checkpoint:
            self.press_in_dialog("Shutdown", 0, SESSION_NAME)

    def menu_window(self):
        """The Shutdown button's menu once it shows: the one unnamed window on the root that is mapped."""
        tree = subprocess.run(["xwininfo", "-root", "-children"], env=harness.tool_environment(self.display),
                              capture_output=True, text=True, timeout=harness.DEFAULT_TIMEOUT, check=True).stdout
        for window in re.findall(r"^ +(0x[0-9a-f]+) \(has no name\): \(\)", tree, re.MULTILINE):
            if harness.map_state(self.display, int(window, 16)) == "IsViewable":
                return int(window, 16)
        return None


class GaugeInSession(unittest.TestCase):
    def open_session(self):
        """A display of its own with xsm, and the program's folder."""
        # Removed after the session has ended, xsm with it.
        leftovers = IceLeftovers()
        self.addCleanup(leftovers.remove)
        self.session = harness.Session(harness.options.binary).__enter__()
        self.addCleanup(self.session.__exit__, None, None, None)
        self.display = self.session.display
        self.session.folder.write_text("Kalupa.ini", SETTINGS)
        self.manager = SessionManager(self.session)
        leftovers.note(self.manager.address)

    def start_gauge(self):
        self.program = self.session.start(extra_environment=self.manager.environment())
        self.window = self.session.find_window()
        self.place = (300, 300)

    def drag(self):
        """Moves the gauge by TRAVEL and waits until it is there."""
        start = (self.place[0] + ON_GAUGE[0] - 300, self.place[1] + ON_GAUGE[1] - 300)
        harness.drag(self.display, start, TRAVEL)
        self.place = (self.place[0] + TRAVEL[0], self.place[1] + TRAVEL[1])
        harness.wait_until(lambda: self.position() == self.place, timeout=5, what="the gauge at %r" % (self.place,))

    def position(self):
        geometry = harness.window_geometry(self.display, self.window)
        return geometry.x, geometry.y

    def saved(self):
        return (harness.setting(self.session.folder, "X"), harness.setting(self.session.folder, "Y"))

    def wait_for_saved_place(self):
        wanted = tuple(str(value * TWIPS_PER_PIXEL) for value in self.place)
        harness.wait_until(lambda: self.saved() == wanted, timeout=5, what="the place %r saved" % (wanted,))

    def test_each_checkpoint_saves_the_place_and_the_gauge_runs_on(self):
        self.open_session()
        self.start_gauge()
        for checkpoint in range(2):
            with self.subTest(checkpoint=checkpoint):
                self.drag()
                self.manager.checkpoint()
                self.wait_for_saved_place()
                self.assertTrue(self.program.running(), self.program.log_text())
                self.assertEqual(harness.map_state(self.display, self.window), "IsViewable")

    def test_a_cancelled_log_out_saves_the_place_and_the_gauge_runs_on(self):
        self.open_session()
        refusing = self.session.start_helper([refusing_client], dict(self.manager.environment()),
                                             stdout=subprocess.PIPE)
        harness.wait_for_line(refusing.stdout, "joined")
        self.start_gauge()
        self.drag()
        self.manager.shut_down(with_checkpoint=True)
        harness.wait_for_line(refusing.stdout, "save")
        self.wait_for_saved_place()
        # xsm tells of the failed save and offers to cancel the log out.
        self.manager.press_in_dialog("Save Failure", 1)
        # The gauge still follows the pointer, and still saves its place as the session ends.
        self.drag()
        self.assertIsNone(refusing.poll(), "the session did not end")
        self.program.send_signal(15)
        self.assertEqual(self.program.wait(), 0, self.program.log_text())
        self.wait_for_saved_place()

    def test_the_end_of_the_session_ends_the_gauge_with_its_place_saved(self):
        for with_checkpoint in (True, False):
            with self.subTest(with_checkpoint=with_checkpoint):
                self.open_session()
                self.start_gauge()
                self.drag()
                self.manager.shut_down(with_checkpoint)
                self.assertEqual(self.program.wait(), 0, self.program.log_text())
                self.wait_for_saved_place()


def main():
    global refusing_client
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--refusing-client", required=True)
    parsed, rest = parser.parse_known_args(sys.argv[1:])
    refusing_client = parsed.refusing_client
    sys.argv[1:] = rest
    harness.main()


if __name__ == "__main__":
    main()
