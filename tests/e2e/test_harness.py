"""The harness itself, against stand-in windows whose every pixel is known:
if these fail, the end-to-end tests of the gauge cannot be trusted."""

import os
import signal
import socket
import stat
import subprocess
import tempfile
import unittest
from unittest import mock

import harness

WIDTH = 111
HEIGHT = 55
GLYPH = (20, 24, 28)
MARKER = (10, 200, 30)


def draw_bar(pixels, left, top, length, height=4):
    for x in range(left, left + length):
        for y in range(top, top + height):
            edge = x in (left, left + length - 1) or y in (top, top + height - 1)
            pixels[y][x] = harness.BAR_BORDER if edge else harness.BAR_FILL


def fill(pixels, left, top, width, height, color):
    for x in range(left, left + width):
        for y in range(top, top + height):
            pixels[y][x] = color


def known_picture():
    """Four bars like the gauge's, some covered by "glyphs", and a marker
    pixel in the far corner that shows which way round the picture is."""
    pixels = [[harness.WHITE] * WIDTH for _ in range(HEIGHT)]
    draw_bar(pixels, 4, 8, 37)
    fill(pixels, 10, 6, 3, 8, GLYPH)
    # Text in the border colour, apart from the bar, is not part of it.
    fill(pixels, 90, 8, 3, 4, harness.BAR_BORDER)
    draw_bar(pixels, 4, 32, 52)
    fill(pixels, 54, 30, 5, 8, GLYPH)
    draw_bar(pixels, 4, 47, 100)
    pixels[HEIGHT - 1][WIDTH - 1] = MARKER
    data = bytes(channel for row in pixels for pixel in row for channel in pixel)
    return harness.Image(WIDTH, HEIGHT, data)


class StandInPicture(unittest.TestCase):
    """xwud shows an XWD picture in a window of exactly its size."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kalupa-harness-")
        self.addCleanup(subprocess.run, ["rm", "-rf", self.folder])
        self.picture = known_picture()
        source = os.path.join(self.folder, "known.ppm")
        with open(source, "wb") as output:
            output.write(self.picture.to_ppm())
        self.xwd = os.path.join(self.folder, "known.xwd")
        subprocess.run(["convert", source, self.xwd], check=True)
        self.xvfb = harness.Xvfb()
        self.addCleanup(self.xvfb.stop)
        self.viewer = subprocess.Popen(["xwud", "-in", self.xwd, "-geometry", "+30+40"],
                                       env=harness.tool_environment(self.xvfb.display), start_new_session=True)
        self.addCleanup(harness.stop_process_group, self.viewer)
        self.window = harness.wait_for_window(self.xvfb.display, classname="xwud")

    def shown_picture(self):
        # xwud draws on its first expose, a moment after the window maps.
        return harness.wait_until(
            lambda: (lambda image: image if image.data == self.picture.data else None)(
                harness.window_image(self.xvfb.display, self.window)),
            what="the stand-in to show its picture")

    def test_geometry_is_the_window_inside(self):
        geometry = harness.window_geometry(self.xvfb.display, self.window)
        self.assertEqual((geometry.x, geometry.y, geometry.width, geometry.height), (30, 40, WIDTH, HEIGHT))

    def test_window_image_is_the_picture_pixel_for_pixel(self):
        image = self.shown_picture()
        self.assertEqual(image.pixel(WIDTH - 1, HEIGHT - 1), MARKER)
        self.assertEqual(image.pixel(0, 0), harness.WHITE)
        screen = harness.screenshot(self.xvfb.display)
        self.assertEqual((screen.width, screen.height), (harness.SCREEN_WIDTH, harness.SCREEN_HEIGHT))
        self.assertEqual(screen.pixel(30 + WIDTH - 1, 40 + HEIGHT - 1), MARKER)

    def test_bar_lengths(self):
        image = self.shown_picture()
        # Row 0: a glyph across the bar's middle hides nothing of its end.
        self.assertEqual(harness.bar_length_bounds(image, 4, 8), (37, 37))
        self.assertEqual(harness.bar_length_bounds(image, 4, 20), (0, 0))
        # Row 2: the glyph covers the bar's last two columns, so its end lies
        # between the last column seen and the first white one.
        self.assertEqual(harness.bar_length_bounds(image, 4, 32), (50, 55))
        self.assertEqual(harness.bar_length_bounds(image, 4, 47), (100, 100))


class WindowSearch(unittest.TestCase):
    """xdotool ends a search with an X error when a window it looks at is
    destroyed meanwhile (a menu closing, another program ending): that answer
    is incomplete, and the search is made again instead of being taken for
    "no window"."""

    BAD_WINDOW = "X Error of failed request:  BadWindow (invalid Window parameter)\n"

    def searches(self, *answers):
        """subprocess.run answering each xdotool search in turn."""
        remaining = list(answers)
        def run(command, **_):
            self.assertEqual(command[:2], ["xdotool", "search"])
            code, output, errors = remaining.pop(0) if len(remaining) > 1 else remaining[0]
            return subprocess.CompletedProcess(command, code, output, errors)
        return mock.patch.object(harness.subprocess, "run", side_effect=run)

    def test_a_search_cut_short_is_made_again(self):
        with self.searches((1, "", self.BAD_WINDOW), (1, "", self.BAD_WINDOW), (0, "4194305\n", "")):
            self.assertEqual(harness.visible_windows(":0", classname="kalupa"), [4194305])
        with self.searches((1, "", self.BAD_WINDOW), (0, "4194305\n", "")):
            self.assertEqual(harness.wait_for_window(":0", classname="kalupa"), 4194305)

    def test_a_window_that_shows_later_is_waited_for(self):
        with self.searches((1, "", ""), (1, "", self.BAD_WINDOW), (0, "77\n88\n", "")):
            self.assertEqual(harness.wait_for_window(":0", name="Kalupa", known=[77]), 88)

    def test_no_window_is_an_error_once_the_time_is_up(self):
        with self.searches((1, "", "")):
            with self.assertRaises(harness.HarnessError):
                harness.wait_for_window(":0", classname="kalupa", timeout=0.2)


class PictureFiles(unittest.TestCase):
    def test_ppm_round_trip_through_convert(self):
        picture = known_picture()
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "known.png")
            picture.save_png(path)
            loaded = harness.Image.from_file(path)
        self.assertEqual((loaded.width, loaded.height), (WIDTH, HEIGHT))
        self.assertEqual(loaded.data, picture.data)

    def test_ppm_header_with_comment(self):
        image = harness.Image.from_ppm(b"P6\n# made by hand\n2 1\n255\n\x01\x02\x03\x04\x05\x06")
        self.assertEqual((image.pixel(0, 0), image.pixel(1, 0)), ((1, 2, 3), (4, 5, 6)))
        with self.assertRaises(IndexError):
            image.pixel(2, 0)

    def test_short_ppm_is_an_error(self):
        with self.assertRaises(harness.HarnessError):
            harness.Image.from_ppm(b"P6\n2 2\n255\n\x00\x00\x00")


class WindowManager(unittest.TestCase):
    def test_openbox_frames_a_window(self):
        with harness.Session("/usr/bin/xclock", window_manager=True) as session:
            session.start()
            window = session.find_window("xclock")
            extents = harness.wait_until(
                lambda: "=" in harness.window_property(session.display, window, "_NET_FRAME_EXTENTS")
                and harness.window_property(session.display, window, "_NET_FRAME_EXTENTS"),
                what="openbox to frame the window")
            self.assertRegex(extents, r"_NET_FRAME_EXTENTS\(CARDINAL\) = \d+, \d+, \d+, \d+")


class ServerLeftovers(unittest.TestCase):
    def test_a_server_killed_outright_leaves_nothing_in_tmp(self):
        xvfb = harness.Xvfb()
        self.addCleanup(xvfb.stop)
        path = "/tmp/.X11-unix/X" + xvfb.display[1:]
        self.assertTrue(os.path.exists(path), path)
        # The server's lock is made to name this live process first: the lock
        # of a killed server names a dead one, and a server of a test running
        # beside this one would take the number, and its socket, at once.
        lock = "/tmp/.X%s-lock" % xvfb.display[1:]
        held = "%s.held-%d" % (lock, os.getpid())
        with open(held, "wb") as output:
            output.write(b"%10d\n" % os.getpid())
        os.replace(held, lock)
        self.addCleanup(os.remove, lock)
        os.killpg(xvfb.process.pid, signal.SIGKILL)
        xvfb.process.wait(timeout=5)
        self.assertTrue(os.path.exists(path), "SIGKILL leaves the socket behind")
        xvfb.stop()
        self.assertFalse(os.path.exists(path))

    def test_the_socket_of_a_server_that_took_the_number_stays(self):
        # A server that has ended, whose number another server listens on by
        # now. The number is one this test holds (its lock names a live
        # process, so no server starting meanwhile takes it), not a real
        # server's: one killed outright would leave its number to any server
        # of a test running beside this one.
        number = 4000
        while True:
            lock = "/tmp/.X%d-lock" % number
            path = "/tmp/.X11-unix/X%d" % number
            try:
                held = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
            except FileExistsError:
                number += 1
                continue
            if os.path.exists(path):
                os.close(held)
                os.remove(lock)
                number += 1
                continue
            break
        os.write(held, b"%10d\n" % os.getpid())
        os.close(held)
        self.addCleanup(os.remove, lock)
        os.makedirs("/tmp/.X11-unix", exist_ok=True)
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.addCleanup(os.remove, path)
        self.addCleanup(listener.close)
        listener.bind(path)
        listener.listen(1)
        ended = subprocess.Popen(["true"], start_new_session=True)
        ended.wait()
        first = harness.Xvfb.__new__(harness.Xvfb)
        first.display, first.process = ":%d" % number, ended
        first.stop()
        self.assertTrue(os.path.exists(path))


class Monitors(unittest.TestCase):
    def test_monitors_come_and_go_and_the_resolution_changes(self):
        with harness.Session("/usr/bin/xclock", screen=(1600, 900)) as session:
            display = session.display
            for width, height in ((1200, 700), (1600, 900), (1200, 700)):
                harness.set_resolution(display, width, height)
                self.assertEqual(harness.xinerama_heads(display), [(0, 0, width, height)])
            harness.set_monitors(display, [("left", 0, 0, 800, 700, True), ("right", 800, 0, 400, 600, False)])
            self.assertEqual(harness.xinerama_heads(display), [(0, 0, 800, 700), (800, 0, 400, 600)])
            harness.remove_monitor(display, "right")
            self.assertEqual(harness.xinerama_heads(display), [(0, 0, 800, 700)])


class ProgramSandbox(unittest.TestCase):
    """A program runs from a copy in a throw-away folder, sees none of the
    caller's environment, and everything is gone afterwards."""

    def test_environment_folder_and_cleanup(self):
        with harness.Session("/usr/bin/xclock") as session:
            program = session.start()
            session.find_window("xclock")
            folder = session.folder
            pid = program.process.pid
            with open("/proc/%d/environ" % pid, "rb") as source:
                environment = dict(entry.split(b"=", 1) for entry in source.read().split(b"\0") if entry)
            environment = {key.decode(): value.decode() for key, value in environment.items()}
            self.assertEqual(os.readlink("/proc/%d/exe" % pid), os.path.join(folder.folder, "xclock"))
            self.assertEqual(os.readlink("/proc/%d/cwd" % pid), folder.folder)
            self.assertEqual(environment["DISPLAY"], session.display)
            self.assertEqual(environment["QT_QPA_PLATFORM"], "xcb")
            self.assertEqual(environment["LANG"], "C.UTF-8")
            self.assertTrue(environment["HOME"].startswith(folder.root + os.sep))
            runtime = environment["XDG_RUNTIME_DIR"]
            self.assertTrue(runtime.startswith(folder.root + os.sep))
            self.assertEqual(stat.S_IMODE(os.stat(runtime).st_mode), 0o700)
            for bus in ("DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"):
                self.assertTrue(environment[bus].startswith("unix:path=" + folder.root + os.sep), bus)
            self.assertNotIn("XAUTHORITY", environment)
            xvfb = session.xvfb.process
        self.assertIsNotNone(program.process.returncode)
        self.assertIsNotNone(xvfb.returncode)
        self.assertFalse(os.path.exists(folder.root))


if __name__ == "__main__":
    harness.main()
