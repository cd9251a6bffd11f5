"""One copy of the gauge per program folder, whatever the environment says: a
second start while one runs ends at once and leaves everything as it was; the
lock goes with the process that held it, however it ended."""

import os
import re
import time
import unittest

import harness

SETTINGS = "[Kalupa]\r\nX=3000\r\nY=4500\r\nWall=\r\n"
# What fontconfig keeps in $XDG_CACHE_HOME/fontconfig: its tag and a cache
# file for each font folder, named by the folder's hash, the machine's
# kind and the format's version.
FONT_CACHE_FILE = re.compile(r"CACHEDIR\.TAG|[0-9a-f]{32}-[a-z0-9]+\.cache-\d+")


def folder_listing(folder):
    return sorted(os.listdir(folder.folder))


def without_font_cache(home):
    """What is in a home folder, the font library's cache left out.

    Qt tears its font database down at the end of every start, also one
    that ends at once, and has fontconfig load its configuration and caches
    for that; fontconfig writes a cache for each font folder whose cache is
    out of date into the first cache folder it may write: root's go to
    /var/cache/fontconfig, any other user's to ~/.cache/fontconfig. That
    cache is the font library's, as it makes it for any program of the
    user's, and no file of the gauge's: a .cache that holds fontconfig's own
    files and nothing else is left out, and anything else still counts."""
    names = sorted(os.listdir(home))
    cache = os.path.join(home, ".cache")
    if ".cache" in names and os.listdir(cache) == ["fontconfig"]:
        if all(FONT_CACHE_FILE.fullmatch(name) for name in os.listdir(os.path.join(cache, "fontconfig"))):
            names.remove(".cache")
    return names


class SingleCopy(unittest.TestCase):
    def setUp(self):
        self.session = harness.Session(harness.options.binary).__enter__()
        self.addCleanup(self.session.__exit__, None, None, None)
        self.session.folder.write_text("Kalupa.ini", SETTINGS)
        self.first = self.session.start()
        self.window = self.session.find_window()

    def settings_bytes(self):
        with open(self.session.folder.path("Kalupa.ini"), "rb") as source:
            return source.read()

    def test_second_start_ends_at_once_with_status_0_and_writes_nothing(self):
        before = self.settings_bytes()
        listing = folder_listing(self.session.folder)
        modified = os.stat(self.session.folder.path("Kalupa.ini")).st_mtime_ns

        second = self.session.start()
        self.assertEqual(second.wait(timeout=5), 0, second.log_text())

        self.assertEqual(self.settings_bytes(), before)
        self.assertEqual(os.stat(self.session.folder.path("Kalupa.ini")).st_mtime_ns, modified)
        self.assertEqual(folder_listing(self.session.folder), listing)
        # The first copy goes on as before, and it is still the only window.
        self.assertTrue(self.first.running(), self.first.log_text())
        self.assertEqual(harness.visible_windows(self.session.display, classname="kalupa"), [self.window])
        geometry = harness.window_geometry(self.session.display, self.window)
        self.assertEqual((geometry.x, geometry.y), (200, 300))

    def test_a_start_with_another_environment_ends_all_the_same(self):
        before = self.settings_bytes()
        other_runtime = os.path.join(self.session.folder.root, "other-runtime")
        os.mkdir(other_runtime, 0o700)
        for environment in ({"XDG_RUNTIME_DIR": other_runtime},
                            {"XDG_RUNTIME_DIR": os.path.join(self.session.folder.root, "no-such-folder"),
                             "HOME": other_runtime, "TMPDIR": other_runtime}):
            with self.subTest(environment=environment):
                second = self.session.start(extra_environment=environment)
                self.assertEqual(second.wait(timeout=5), 0, second.log_text())
                self.assertEqual(self.settings_bytes(), before)
        self.assertEqual(without_font_cache(other_runtime), [])
        self.assertTrue(self.first.running(), self.first.log_text())
        self.assertEqual(harness.visible_windows(self.session.display, classname="kalupa"), [self.window])

    def test_every_further_start_ends_while_the_first_runs(self):
        for attempt in range(3):
            with self.subTest(attempt=attempt):
                later = self.session.start()
                self.assertEqual(later.wait(timeout=5), 0, later.log_text())
        self.assertTrue(self.first.running(), self.first.log_text())

    def test_after_kill_9_of_the_first_a_new_start_runs_and_shows_its_window(self):
        self.first.process.kill()
        self.first.wait()
        harness.wait_until(lambda: not harness.visible_windows(self.session.display, classname="kalupa"),
                           what="the killed copy's window to go")

        again = self.session.start()
        # The X server may hand the new client the killed one's window id.
        window = self.session.find_window()
        geometry = harness.window_geometry(self.session.display, window)
        self.assertEqual((geometry.x, geometry.y, geometry.width, geometry.height), (200, 300, 111, 55))
        # It runs on, rather than ending once its window was up.
        time.sleep(0.5)
        self.assertTrue(again.running(), again.log_text())

        # And it holds the lock in turn.
        third = self.session.start()
        self.assertEqual(third.wait(timeout=5), 0, third.log_text())
        self.assertTrue(again.running(), again.log_text())

    def test_a_copy_in_another_folder_runs_beside_it(self):
        other = harness.ProgramFolder(harness.options.binary)
        self.addCleanup(other.remove)
        other.write_text("Kalupa.ini", "[Kalupa]\nX=7500\nY=1500\n")
        # The same runtime folder: the lock goes by the program folder alone.
        beside = harness.Program(other, self.session.display,
                                 extra_environment={"XDG_RUNTIME_DIR": self.session.folder.runtime},
                                 name="kalupa-other")
        self.addCleanup(beside.stop)
        windows = harness.wait_until(
            lambda: [w for w in harness.visible_windows(self.session.display, classname="kalupa")
                     if w != self.window], what="the second folder's window")
        self.assertEqual(len(windows), 1, windows)
        geometry = harness.window_geometry(self.session.display, windows[0])
        self.assertEqual((geometry.x, geometry.y), (500, 100))
        time.sleep(0.5)
        self.assertTrue(beside.running(), beside.log_text())
        self.assertTrue(self.first.running(), self.first.log_text())


if __name__ == "__main__":
    harness.main()
