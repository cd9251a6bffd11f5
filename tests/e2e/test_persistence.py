"""Where the gauge opens and what it keeps: the first start goes near the
bottom-right corner, and the position it was moved to is in Kalupa.ini (in
twips, 15 to the pixel) after the session ends it, so the next start opens
there."""

import os
import signal
import subprocess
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


def one_pixel_bmp(path):
    """A valid 1 x 1 picture of 24 bits."""
    pixels = b"\x00\x00\xff\x00"
    header = b"BM" + (54 + len(pixels)).to_bytes(4, "little") + bytes(4) + (54).to_bytes(4, "little")
    info = ((40).to_bytes(4, "little") + (1).to_bytes(4, "little") + (1).to_bytes(4, "little")
            + (1).to_bytes(2, "little") + (24).to_bytes(2, "little") + bytes(4) + len(pixels).to_bytes(4, "little")
            + bytes(16))
    with open(path, "wb") as picture:
        picture.write(header + info + pixels)


class LocaleCharacterSet(unittest.TestCase):
    """Kalupa.ini is in the character set of the user's locale, as the other
    programs of an older Japanese desktop write it, whichever locale the
    toolkit itself would rather have: a skin's name is saved in EUC-JP in an
    EUC-JP locale, and the file's other EUC-JP text stays as it was."""

    def test_a_save_in_an_euc_jp_locale_writes_euc_jp(self):
        with harness.Session(harness.options.binary) as session:
            locales = os.path.join(session.folder.root, "locales")
            os.mkdir(locales)
            # localedef ends with status 1 when it only warned; what counts is
            # that the locale is there afterwards.
            subprocess.run(["localedef", "-i", "ja_JP", "-f", "EUC-JP", os.path.join(locales, "ja_JP.EUC-JP")],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
            self.assertTrue(os.path.isdir(os.path.join(locales, "ja_JP.EUC-JP")),
                            "localedef did not build ja_JP.EUC-JP (its sources come with the locales package)")
            for name in ("a.bmp", "日本.bmp"):
                one_pixel_bmp(session.folder.path(name))
            nippon = "日本".encode("euc_jp")
            other = b"[" + nippon + b"]\n" + nippon + b"=1\n"
            with open(session.folder.path("Kalupa.ini"), "wb") as settings:
                settings.write(b"[Kalupa]\nX=3000\nY=4500\n" + other)
            program = session.start(extra_environment={"LANG": None, "LC_ALL": "ja_JP.EUC-JP", "LOCPATH": locales})
            session.find_window()
            # The first double-click steps from the first picture, a.bmp, to 日本.bmp.
            harness.double_click(session.display, 210, 310)
            harness.wait_until(lambda: harness.setting(session.folder, "Wall") is not None, timeout=5,
                               what="the skin to be saved")
            program.send_signal(signal.SIGTERM)
            self.assertEqual(program.wait(), 0, program.log_text())
            with open(session.folder.path("Kalupa.ini"), "rb") as settings:
                self.assertEqual(settings.read(), b"[Kalupa]\nX=3000\nY=4500\nWall=" + nippon + b".bmp\n" + other)
            self.assertEqual(program.log_text(), "")

if __name__ == "__main__":
    harness.main()
