"""The real gauge on a bare X server: its window, and bars that show what the
machine reads while it runs."""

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
        if harness.options.probe is None:
            self.skipTest("needs --probe")
        time.sleep(1.0)
        before = harness.run_probe(harness.options.probe, self.session.display)
        image = harness.window_image(self.session.display, self.window)
        after = harness.run_probe(harness.options.probe, self.session.display)
        self.assertTrue(self.program.running(), self.program.log_text())

        failures = []
        for row, top in enumerate(BAR_TOPS):
            shortest, longest = harness.bar_length_bounds(image, BAR_LEFT, top)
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
            failures.append("screenshot: " + self.keep_on_failure(image, "bars"))
        self.assertEqual(failures, [])

    def test_background_is_white_where_nothing_is_drawn(self):
        time.sleep(0.5)
        image = harness.window_image(self.session.display, self.window)
        coloured = [(x, y, image.pixel(x, y)) for x in MARGIN_COLUMNS for y in range(WINDOW_HEIGHT)
                    if image.pixel(x, y) != harness.WHITE]
        if coloured:
            self.fail("%d margin pixels are not white, the first %r; screenshot: %s"
                      % (len(coloured), coloured[0], self.keep_on_failure(image, "background")))


if __name__ == "__main__":
    harness.main()
