"""The gauge when things are not as they should be: a folder it may not
write, settings and scheme files that are no such thing, pictures that are
broken or claim to be enormous, a display server that goes away, a scaled
screen, and two monitors side by side."""

import os
import pwd
import random
import shutil
import signal
import struct
import time
import unittest

import harness
import test_live_gauge
import test_skin_stepping
import test_skins

TWIPS_PER_PIXEL = 15
FIFTY_MEGABYTES = 50 * 1024 * 1024
DEFAULT_PLACEMENT = (901, 676)
MEMORY_LIMIT_KB = 200 * 1024
# Long enough for a fault to show, and far within every timeout.
STARTUP_TIMEOUT = 20


def junk(size, seed):
    """Binary junk that is the same in every run."""
    return random.Random(seed).randbytes(size)


def write_bytes(path, data):
    with open(path, "wb") as output:
        output.write(data)


def read_bytes(path):
    with open(path, "rb") as source:
        return source.read()


def bitmap_header(width, height, bits=24):
    """The 54 bytes that open a Windows bitmap, with nothing after them:
    BITMAPFILEHEADER (type, file size, reserved, pixel offset) and
    BITMAPINFOHEADER (size, width, height, planes, bits, compression, image
    size, resolution, palette counts)."""
    row = (width * bits // 8 + 3) // 4 * 4
    image_size = min(row * height, 0xFFFFFFFF - 54)
    return (struct.pack("<2sIHHI", b"BM", 54 + image_size, 0, 0, 54) +
            struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, image_size, 2835, 2835, 0, 0))


class FaultTest(unittest.TestCase):
    def session(self, **options):
        session = harness.Session(harness.options.binary, **options).__enter__()
        self.addCleanup(session.__exit__, None, None, None)
        return session

    def position(self, session, window):
        geometry = harness.window_geometry(session.display, window)
        return geometry.x, geometry.y

    def keep(self, image, name):
        path = os.path.join(harness.failure_folder(), "%s-%s.png" % (self.id().rsplit(".", 1)[-1], name))
        image.save_png(path)
        return path

    def assert_plain(self, session, window):
        """White margins and captions in the default colour: no skin, no scheme."""
        image = harness.window_image(session.display, window)
        found = test_skin_stepping.plain_differences(image)
        if found:
            self.fail("%s; screenshot %s" % (found, self.keep(image, "plain")))


class UnwritableFolder(FaultTest):
    """As a user who may read the program folder but not write it: the gauge
    runs, and at its end says in one line that its position was not saved.

    Root writes whatever the modes say, so as root the gauge runs as nobody,
    to whom the folder does not belong; any other user cannot run a program
    as someone else, but is held back by the modes of a folder of their own
    made read-only. Each run of the tests takes the case it can."""

    @unittest.skipUnless(os.geteuid() == 0, "needs root: it runs the gauge as nobody, who may read the program "
                                            "folder but not write it")
    def test_as_another_user_the_gauge_runs_and_leaves_the_settings_file_as_it_was(self):
        nobody = pwd.getpwnam("nobody")
        session = self.session()
        folder = session.folder
        os.chmod(folder.root, 0o755)
        for private in (folder.home, folder.runtime):
            os.chown(private, nobody.pw_uid, nobody.pw_gid)
        self.check_settings_left_as_they_were(session, nobody.pw_uid, prefix=(
            "setpriv", "--reuid", str(nobody.pw_uid), "--regid", str(nobody.pw_gid), "--clear-groups"))

    @unittest.skipIf(os.geteuid() == 0, "needs a user other than root, whom a read-only folder holds back (root "
                                        "runs the case as nobody)")
    def test_in_its_owners_read_only_folder_the_gauge_runs_and_leaves_the_settings_file_as_it_was(self):
        session = self.session()
        # Writable again before the folder is removed.
        self.addCleanup(os.chmod, session.folder.folder, 0o755)
        self.check_settings_left_as_they_were(session, os.geteuid())

    def check_settings_left_as_they_were(self, session, uid, prefix=()):
        folder = session.folder
        folder.write_text("Kalupa.ini", "[Kalupa]\r\nX=3000\r\nY=4500\r\n")
        os.chmod(folder.path("Kalupa.ini"), 0o644)
        os.chmod(folder.folder, 0o555)
        before = read_bytes(folder.path("Kalupa.ini"))
        listing = sorted(os.listdir(folder.folder))

        program = session.start(prefix=prefix)
        window = session.find_window(timeout=STARTUP_TIMEOUT)
        with open("/proc/%d/status" % program.process.pid) as status:
            self.assertIn("Uid:\t%d" % uid, status.read())
        self.assertEqual(self.position(session, window), (200, 300))
        time.sleep(0.5)
        if harness.options.probe:
            test_live_gauge.check_bars(self, session, program, window)
        else:
            image = harness.window_image(session.display, window)
            for top in test_live_gauge.BAR_TOPS:
                self.assertGreater(harness.bar_length_bounds(image, test_live_gauge.BAR_LEFT, top)[1], 0)

        # Moved, then ended from its menu: it would write the new position.
        harness.drag(session.display, (202, 327), (50, 40))
        harness.wait_until(lambda: self.position(session, window) == (250, 340), timeout=5,
                           what="the window to follow the drag")
        harness.move_pointer(session.display, 252, 367)
        harness.xdotool(session.display, "click", 3)
        harness.wait_for_window(session.display, classname="kalupa", timeout=5, known=[window])
        harness.xdotool(session.display, "key", "e")
        self.assertEqual(program.wait(), 0, program.log_text())
        self.assertEqual(read_bytes(folder.path("Kalupa.ini")), before)
        self.assertEqual(sorted(os.listdir(folder.folder)), listing)
        # Said once, in one line, for the one save of X and Y.
        told = [line for line in program.log_text().splitlines() if "not saved" in line]
        self.assertEqual(told, ["kalupa: the position was not saved: cannot write %s" % folder.path("Kalupa.ini")])


class BrokenFiles(FaultTest):
    def start_and_wait(self, session):
        program = session.start()
        window = session.find_window(timeout=STARTUP_TIMEOUT)
        time.sleep(0.3)
        self.assertTrue(program.running(), program.log_text())
        return program, window

    def test_settings_file_that_is_a_folder(self):
        session = self.session()
        os.mkdir(session.folder.path("Kalupa.ini"))
        program, window = self.start_and_wait(session)
        self.assertEqual(self.position(session, window), DEFAULT_PLACEMENT)
        self.assert_plain(session, window)
        program.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait(), 0, program.log_text())
        self.assertTrue(os.path.isdir(session.folder.path("Kalupa.ini")))

    def test_settings_file_of_50_megabytes_of_junk(self):
        session = self.session()
        write_bytes(session.folder.path("Kalupa.ini"), junk(FIFTY_MEGABYTES, 1))
        program, window = self.start_and_wait(session)
        self.assertEqual(self.position(session, window), DEFAULT_PLACEMENT)
        self.assert_plain(session, window)
        self.assertLess(program.memory_kilobytes()["VmHWM"], MEMORY_LIMIT_KB)
        program.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait(), 0, program.log_text())

    def test_scheme_file_of_50_megabytes_of_junk(self):
        aurora = os.path.join(harness.options.skins, "aurora.bmp")
        picture = harness.Image.from_file(aurora)
        left, top, width, height = test_skins.CAPTION_BOX
        # The default caption colour is not in the picture itself, so where
        # it shows, the captions have it.
        self.assertFalse(any(test_skins.close(picture.pixel(x, y), test_skins.DEFAULT_CAPTION, 8)
                             for x in range(left, left + width) for y in range(top, top + height)))

        session = self.session(skins=[aurora])
        session.folder.write_text("Kalupa.ini", "[Kalupa]\nX=3000\nY=4500\nWall=aurora.bmp\n")
        write_bytes(session.folder.path("aurora.dat"), junk(FIFTY_MEGABYTES, 2))
        program, window = self.start_and_wait(session)
        self.assertEqual(self.position(session, window), (200, 300))
        image = harness.window_image(session.display, window)
        found = test_skin_stepping.differences(image, aurora, test_skins.DEFAULT_CAPTION)
        if found:
            self.fail("%s; screenshot %s" % (found, self.keep(image, "scheme")))
        self.assertLess(program.memory_kilobytes()["VmHWM"], MEMORY_LIMIT_KB)


class BadPictures(FaultTest):
    """A file of junk named like a bitmap and a bitmap header that claims
    30000 x 30000 pixels, among the good skins."""

    GOOD = ("aurora.bmp", "aurora.dat", "dusk.jpg", "dusk.dat", "slate.gif")
    BAD = ("b.bmp", "c.bmp")

    def prepare(self, settings):
        session = self.session(skins=[os.path.join(harness.options.skins, name) for name in self.GOOD])
        write_bytes(session.folder.path("b.bmp"), junk(5000, 3))
        write_bytes(session.folder.path("c.bmp"), bitmap_header(30000, 30000))
        session.folder.write_text("Kalupa.ini", settings)
        return session

    def assert_small(self, program):
        memory = program.memory_kilobytes()
        self.assertLess(memory["VmRSS"], MEMORY_LIMIT_KB, memory)
        self.assertLess(memory["VmHWM"], MEMORY_LIMIT_KB, memory)

    def test_double_clicks_pass_over_them(self):
        session = self.prepare("[Kalupa]\nX=3000\nY=4500\n")
        program = session.start()
        window = session.find_window()
        # In name order: aurora, b, c, dusk, slate; the first double-click
        # goes to the second entry, b, which cannot be shown, nor can c.
        for step, name in enumerate(("dusk.jpg", "slate.gif", "aurora.bmp", "dusk.jpg", "slate.gif")):
            with self.subTest(step=step, skin=name):
                harness.double_click(session.display, 201, 327)
                harness.wait_until(lambda: harness.setting(session.folder, "Wall") == name, timeout=5,
                                   what="Wall=%s, not %r" % (name, harness.setting(session.folder, "Wall")))
                self.assertTrue(program.running(), program.log_text())
                self.assert_small(program)
        image = harness.window_image(session.display, window)
        slate = session.folder.path("slate.gif")
        self.assertEqual(test_skin_stepping.differences(image, slate, test_skin_stepping.caption_colour(slate)), [])

    def test_remembered_picture_that_claims_to_be_enormous(self):
        for bad in self.BAD:
            with self.subTest(wall=bad):
                session = self.prepare("[Kalupa]\nX=3000\nY=4500\nWall=%s\n" % bad)
                program = session.start()
                window = session.find_window(timeout=STARTUP_TIMEOUT)
                time.sleep(0.3)
                self.assertTrue(program.running(), program.log_text())
                self.assert_small(program)
                self.assertEqual(self.position(session, window), (200, 300))
                harness.double_click(session.display, 201, 327)
                harness.wait_until(lambda: harness.setting(session.folder, "Wall") == "dusk.jpg", timeout=5,
                                   what="Wall=dusk.jpg")
                self.assert_small(program)


class DisplayServerGoes(FaultTest):
    def test_gauge_ends_and_keeps_its_last_position(self):
        for number in (signal.SIGKILL, signal.SIGTERM):
            with self.subTest(signal=signal.Signals(number).name):
                session = self.session()
                session.folder.write_text("Kalupa.ini", "[Kalupa]\nX=3000\nY=4500\n")
                program = session.start()
                window = session.find_window()
                harness.drag(session.display, (202, 327), (110, 70))
                harness.wait_until(lambda: self.position(session, window) == (310, 370), timeout=5,
                                   what="the window to follow the drag")
                time.sleep(0.2)

                os.killpg(session.xvfb.process.pid, number)
                session.xvfb.process.wait(timeout=5)
                # Ends by itself, however it ends.
                program.wait(timeout=STARTUP_TIMEOUT)
                self.assertEqual((harness.setting(session.folder, "X"), harness.setting(session.folder, "Y")),
                                 (str(310 * TWIPS_PER_PIXEL), str(370 * TWIPS_PER_PIXEL)))


class ScaledScreen(FaultTest):
    """With QT_SCALE_FACTOR the gauge keeps its layout in logical pixels: at
    2 everything is twice the size, to the device pixel."""

    # The bars' top-left corners at scale 2, in device pixels.
    BAR_LEFT = 8
    BAR_TOPS = (16, 40, 64, 94)

    def gauge(self, scale):
        session = self.session()
        # 100 logical pixels from the top-left, so that the doubled window
        # fits on the screen.
        session.folder.write_text("Kalupa.ini", "[Kalupa]\nX=1500\nY=1500\n")
        program = session.start(extra_environment={"QT_SCALE_FACTOR": str(scale)})
        window = session.find_window()
        time.sleep(0.5)
        return session, program, window

    def layout_faults(self, image, scale):
        """What in the picture is not the 1x layout at scale times the size."""
        faults = []
        margins = list(range(0, 4 * scale)) + list(range(107 * scale, 111 * scale))
        faults += ["margin (%d, %d) is %r" % (x, y, image.pixel(x, y))
                   for x in margins for y in range(image.height) if image.pixel(x, y) != harness.WHITE][:3]
        bar_colours = (harness.BAR_FILL, harness.BAR_BORDER)
        left = test_live_gauge.BAR_LEFT * scale
        for row, top in enumerate(test_live_gauge.BAR_TOPS):
            top *= scale
            bottom = top + 4 * scale
            # The one-pixel border at the bar's left end and along its
            # bottom, scale device pixels wide, is the border colour...
            border = [(x, y) for x in range(left, left + scale) for y in range(top, bottom)]
            border += [(x, y) for x in range(left, left + 2 * scale) for y in range(bottom - scale, bottom)]
            faults += ["%s bar: (%d, %d) is %r, not the border colour" % (test_live_gauge.ROWS[row], x, y,
                                                                          image.pixel(x, y))
                       for x, y in border if image.pixel(x, y) != harness.BAR_BORDER][:3]
            # ...and nothing of the bar lies just above or below it.
            outside = [(x, y) for x in range(left, left + 2 * scale) for y in (top - 1, bottom)]
            faults += ["%s bar: (%d, %d) outside it is %r" % (test_live_gauge.ROWS[row], x, y, image.pixel(x, y))
                       for x, y in outside if image.pixel(x, y) in bar_colours][:3]
        return faults

    def test_window_is_222_by_110_with_bars_twice_as_long(self):
        session, program, window = self.gauge(2)
        geometry = harness.window_geometry(session.display, window)
        self.assertEqual((geometry.width, geometry.height), (222, 110))
        self.assertEqual((geometry.x, geometry.y), (200, 200))
        if not harness.options.probe:
            self.skipTest("needs --probe for the readings")
        before = harness.run_probe(harness.options.probe, session.display)
        image = harness.window_image(session.display, window)
        after = harness.run_probe(harness.options.probe, session.display)
        self.assertTrue(program.running(), program.log_text())
        failures = []
        for row, top in enumerate(self.BAR_TOPS):
            shortest, longest = harness.bar_length_bounds(image, self.BAR_LEFT, top, height=8)
            low = 2 * min(before[row], after[row]) - 2
            high = 2 * max(before[row], after[row]) + 2
            if longest - shortest > 12 or longest < low or shortest > high:
                failures.append("%s bar at y %d is %d to %d pixels long, the readings %d and %d"
                                % (test_live_gauge.ROWS[row], top, shortest, longest, before[row], after[row]))
        if failures:
            failures.append("screenshot " + self.keep(image, "bars"))
        self.assertEqual(failures, [])

    def test_layout_is_the_same_at_twice_the_size(self):
        for scale in (1, 2):
            with self.subTest(scale=scale):
                session, program, window = self.gauge(scale)
                image = harness.window_image(session.display, window)
                self.assertEqual((image.width, image.height), (111 * scale, 55 * scale))
                faults = self.layout_faults(image, scale)
                if faults:
                    self.fail("%s; screenshot %s" % (faults, self.keep(image, "layout-%d" % scale)))


class TwoMonitors(FaultTest):
    """Two 1024 x 768 heads side by side on one 2048 x 768 X screen, the
    left one primary."""

    def setUp(self):
        self.session = self.session(screen=(2048, 768))
        harness.set_monitors(self.session.display, [("left", 0, 0, 1024, 768, True),
                                                    ("right", 1024, 0, 1024, 768, False)])
        self.assertEqual(harness.xinerama_heads(self.session.display), [(0, 0, 1024, 768), (1024, 0, 1024, 768)])
        self.program = self.session.start()
        self.window = self.session.find_window()

    def state(self):
        return harness.map_state(self.session.display, self.window)

    def visit(self, *points):
        for point in points:
            harness.move_pointer(self.session.display, *point)
            time.sleep(0.05)

    def test_first_start_opens_on_the_primary_head(self):
        # 0.88 of the primary head, not of the whole screen (1802, 676).
        geometry = harness.window_geometry(self.session.display, self.window)
        self.assertEqual((geometry.x, geometry.y), DEFAULT_PLACEMENT)
        self.assertLessEqual(geometry.x + geometry.width, 1024)

    def test_the_seam_between_the_heads_is_no_edge(self):
        self.visit((512, 384), (1023, 384), (1024, 384), (1536, 384), (1024, 384), (1023, 384), (512, 384),
                   (1023, 0 + 1), (1024, 766))
        time.sleep(0.3)
        self.assertEqual(self.state(), "IsViewable")

    def test_the_outer_edges_hide_and_show(self):
        for edge, middle in (((0, 384), (512, 384)), ((2047, 384), (1536, 384)), ((1536, 0), (1536, 384)),
                             ((1536, 767), (1536, 384)), ((512, 767), (512, 384))):
            with self.subTest(edge=edge):
                self.visit(middle, edge)
                harness.wait_until(lambda: self.state() == "IsUnMapped", timeout=5, what="the gauge to hide")
                self.visit(middle, edge)
                harness.wait_until(lambda: self.state() == "IsViewable", timeout=5, what="the gauge to show")


if __name__ == "__main__":
    harness.main()
