"""The real gauge on a bare X server: its window, and bars that show what the
machine reads while it runs."""

import math
import os
import time
import unittest

import harness

WINDOW_WIDTH = 111
WINDOW_HEIGHT = 55
BAR_LEFT = 4
BAR_TOPS = (8, 20, 32, 47)
ROWS = ("System", "GDI", "USER", "Memory")
# Columns no caption, value or bar reaches: left of the captions and bars,
# right of the value boxes.
MARGIN_COLUMNS = (0, 1, 2, 3, 107, 108, 109, 110)
MAGENTA = (255, 0, 255)


def check_bars(test, session, program, window, client_step=None):
    """Each bar's length against the probe's readings taken right before and
    right after the screenshot, within a pixel.

    The probe is one more client of the display than the gauge sees when it
    draws, unless the gauge drew while the screenshot's client was connected,
    or while the server had not yet let go of a probe that had just ended: so
    on a crowded server the gauge's GDI and System figures lie within one
    client's share of the table (client_step, in percent, rounded up) of the
    probe's. With the usual 256 clients the share is within the pixel allowed
    anyway."""
    before = harness.run_probe(harness.options.probe, session.display)
    image = harness.window_image(session.display, window)
    after = harness.run_probe(harness.options.probe, session.display)
    test.assertTrue(program.running(), program.log_text())

    failures = []
    for row, top in enumerate(BAR_TOPS):
        shortest, longest = harness.bar_length_bounds(image, BAR_LEFT, top)
        if client_step is not None and ROWS[row] in ("System", "GDI"):
            low = min(before[row], after[row]) - client_step
            high = max(before[row], after[row]) + client_step
        else:
            low = min(before[row], after[row]) - 1
            high = max(before[row], after[row]) + 1
        # Texts may hide a few columns of a bar's end; more than that and
        # the picture no longer says where the bar ends.
        if longest - shortest > 6:
            failures.append("%s bar: its end is hidden between %d and %d" % (ROWS[row], shortest, longest))
        elif longest < low or shortest > high:
            failures.append("%s bar is %d to %d pixels long, the readings %d and %d"
                            % (ROWS[row], shortest, longest, before[row], after[row]))
    if failures:
        path = os.path.join(harness.failure_folder(), "%s.png" % test.id().rsplit(".", 1)[-1])
        image.save_png(path)
        failures.append("screenshot: " + path)
    test.assertEqual(failures, [])
    return before


class LiveGauge(unittest.TestCase):
    def setUp(self):
        self.session = harness.Session(harness.options.binary).__enter__()
        self.addCleanup(self.session.__exit__, None, None, None)
        self.program = self.session.start()
        self.window = self.session.find_window()

    def keep_on_failure(self, image, name):
        path = os.path.join(harness.failure_folder(), "%s.png" % name)
        image.save_png(path)
        return path

    def test_window_is_111_by_55_and_titled_kalupa(self):
        geometry = harness.window_geometry(self.session.display, self.window)
        self.assertEqual((geometry.width, geometry.height), (WINDOW_WIDTH, WINDOW_HEIGHT), geometry)
        self.assertIn('"Kalupa"', harness.window_property(self.session.display, self.window, "WM_NAME"))

    def test_bars_show_the_readings(self):
        time.sleep(1.0)
        check_bars(self, self.session, self.program, self.window)

    def test_background_is_white_where_nothing_is_drawn(self):
        time.sleep(0.5)
        image = harness.window_image(self.session.display, self.window)
        coloured = [(x, y, image.pixel(x, y)) for x in MARGIN_COLUMNS for y in range(WINDOW_HEIGHT)
                    if image.pixel(x, y) != harness.WHITE]
        if coloured:
            self.fail("%d margin pixels are not white, the first %r; screenshot: %s"
                      % (len(coloured), coloured[0], self.keep_on_failure(image, "background")))

    def test_a_window_laid_over_the_gauge_leaves_nothing_behind(self):
        # The gauge's window has no background of its own: whatever another
        # window leaves there stays on the screen until the gauge draws the
        # uncovered part again.
        geometry = harness.window_geometry(self.session.display, self.window)
        cover = self.session.start_helper(
            ["xlogo", "-bg", "#ff00ff", "-fg", "#ff00ff", "-geometry",
             "%dx%d+%d+%d" % (geometry.width, geometry.height, geometry.x, geometry.y)])

        def magenta():
            data = harness.window_image(self.session.display, self.window).data
            return sum(tuple(data[i:i + 3]) == MAGENTA for i in range(0, len(data), 3))

        harness.wait_until(lambda: magenta() > WINDOW_WIDTH * WINDOW_HEIGHT // 2,
                           what="the cover to show over the gauge")
        harness.stop_process_group(cover)
        harness.wait_until(lambda: magenta() == 0, what="the gauge to draw itself again where the cover was")
        image = harness.window_image(self.session.display, self.window)
        self.assertTrue(all(image.pixel(x, y) == harness.WHITE for x in MARGIN_COLUMNS for y in range(WINDOW_HEIGHT)),
                        "screenshot: %s" % self.keep_on_failure(image, "uncovered"))


class CrowdedDisplay(unittest.TestCase):
    """On a server with room for only 64 clients, a few dozen of them move the
    GDI and System bars well away from full, where the bars' ends lie in the
    open and a wrong length shows."""

    CLIENTS = 24
    TABLE = 64

    def test_bars_follow_the_client_table(self):
        with harness.Session(harness.options.binary, xvfb_arguments=("-maxclients", str(self.TABLE))) as session:
            for _ in range(self.CLIENTS):
                session.start_helper(["xprop", "-root", "-spy", "_NET_ACTIVE_WINDOW"])
            program = session.start()
            window = session.find_window()
            harness.wait_until(lambda: harness.run_probe(harness.options.probe, session.display)[1] <= 60,
                               what="the helpers to connect")
            time.sleep(0.5)
            readings = check_bars(self, session, program, window, client_step=math.ceil(100 / self.TABLE))
            self.assertLessEqual(readings[1], 60)
            self.assertLessEqual(readings[0], readings[1])


if __name__ == "__main__":
    harness.main()
