"""Where the gauge opens and what it keeps: the first start goes near the
bottom-right corner, and the position it was moved to is in Kalupa.ini (in
twips, 15 to the pixel) after the session ends it, so the next start opens
there."""

import signal
import time
import unittest

import harness

TWIPS_PER_PIXEL = 15
START = (200, 300)
TRAVEL = (90, 60)


def settings_for(left, top):
    return "[Kalupa]\nX=%d\nY=%d\n" % (left * TWIPS_PER_PIXEL, top * TWIPS_PER_PIXEL)


class Persistence(unittest.TestCase):
    def session(self, **options):
        return harness.Session(harness.options.binary, **options)

    def position(self, session, window):
        geometry = harness.window_geometry(session.display, window)
        return geometry.x, geometry.y

    def saved_position(self, session):
        return tuple(harness.setting(session.folder, key) for key in ("X", "Y"))

    def move_by_drag(self, session, window):
        """Drags the gauge by TRAVEL from its margin; where it ends up (within
        a pixel of the travel: a window manager may round it)."""
        left, top = self.position(session, window)
        harness.drag(session.display, (left + 2, top + 27), TRAVEL)
        expected = (left + TRAVEL[0], top + TRAVEL[1])

        def near():
            return all(abs(a - b) <= 1 for a, b in zip(self.position(session, window), expected))
        harness.wait_until(near, timeout=5, what="the window to follow the drag to %r" % (expected,))
        time.sleep(0.1)
        return self.position(session, window)

    def test_first_start_without_settings_goes_to_0_88_of_the_screen(self):
        for window_manager in (False, True):
            with self.subTest(window_manager=window_manager), self.session(window_manager=window_manager) as session:
                program = session.start()
                window = session.find_window()
                # 0.88 of 1024 x 768.
                self.assertEqual(self.position(session, window), (901, 676))
                self.assertIsNone(harness.read_profile(session.folder.path("Kalupa.ini")))
                time.sleep(0.3)
                program.send_signal(signal.SIGTERM)
                self.assertEqual(program.wait(), 0, program.log_text())
                self.assertEqual(self.saved_position(session),
                                 (str(901 * TWIPS_PER_PIXEL), str(676 * TWIPS_PER_PIXEL)))

    def test_position_survives_the_session_ending_the_program_and_a_restart(self):
        for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=signal.Signals(number).name), self.session(window_manager=True) as session:
                session.folder.write_text("Kalupa.ini", settings_for(*START))
                program = session.start()
                window = session.find_window()
                self.assertEqual(self.position(session, window), START)
                moved = self.move_by_drag(session, window)

                program.send_signal(number)
                self.assertEqual(program.wait(), 0, program.log_text())
                self.assertEqual(self.saved_position(session),
                                 (str(moved[0] * TWIPS_PER_PIXEL), str(moved[1] * TWIPS_PER_PIXEL)))

                session.start()
                self.assertEqual(self.position(session, session.find_window()), moved)

    def test_a_gauge_left_where_it_opened_saves_that_position(self):
        """Ended without being moved, by the session or from its menu, the
        gauge writes back the position it opened at, with or without a
        window manager."""
        for window_manager in (False, True):
            for ending in ("SIGTERM", "menu"):
                with self.subTest(window_manager=window_manager, ending=ending), \
                        self.session(window_manager=window_manager) as session:
                    session.folder.write_text("Kalupa.ini", settings_for(*START))
                    program = session.start()
                    window = session.find_window()
                    self.assertEqual(self.position(session, window), START)
                    time.sleep(0.3)
                    if ending == "SIGTERM":
                        program.send_signal(signal.SIGTERM)
                    else:
                        harness.move_pointer(session.display, START[0] + 2, START[1] + 27)
                        harness.xdotool(session.display, "click", 3)
                        harness.wait_for_window(session.display, classname="kalupa", known=[window])
                        harness.xdotool(session.display, "key", "e")
                    self.assertEqual(program.wait(), 0, program.log_text())
                    self.assertEqual(self.saved_position(session),
                                     (str(START[0] * TWIPS_PER_PIXEL), str(START[1] * TWIPS_PER_PIXEL)))

                    session.start()
                    self.assertEqual(self.position(session, session.find_window()), START)

    def test_position_is_saved_while_the_gauge_is_hidden(self):
        with self.session() as session:
            session.folder.write_text("Kalupa.ini", settings_for(*START))
            program = session.start()
            window = session.find_window()
            moved = self.move_by_drag(session, window)
            harness.move_pointer(session.display, 500, 400)
            time.sleep(0.1)
            harness.move_pointer(session.display, 0, 400)
            harness.wait_until(lambda: harness.map_state(session.display, window) == "IsUnMapped", timeout=5,
                               what="the gauge to hide at the screen's edge")

            program.send_signal(signal.SIGTERM)
            self.assertEqual(program.wait(), 0, program.log_text())
            self.assertEqual(self.saved_position(session),
                             (str(moved[0] * TWIPS_PER_PIXEL), str(moved[1] * TWIPS_PER_PIXEL)))


if __name__ == "__main__":
    harness.main()
