"""Double-clicking the gauge steps to the next picture in its folder (names
in order, ignoring case), with that picture's colour scheme, and remembers
it as Wall in Kalupa.ini. What the skins look like is what test_skins.py
knows of them."""

import os
import shutil
import time
import unittest

import harness
import test_skins

# Where a double-click lands: the margin left of the bars, which no text
# covers, and the first row's caption.
ON_WINDOW = (1, 27)
ON_CAPTION = (20, 6)
POSITION = (200, 300)
SETTINGS = "[Kalupa]\nX=3000\nY=4500\n"


def skin(name):
    return os.path.join(harness.options.skins, name)


def caption_colour(picture):
    scheme = os.path.splitext(picture)[0] + ".dat"
    return test_skins.scheme_caption_color(scheme) if os.path.exists(scheme) else test_skins.DEFAULT_CAPTION


def differences(image, picture, caption):
    """What in the gauge's picture says it does not show picture with its
    caption colour: margin pixels that differ, or no caption pixel."""
    expected = harness.Image.from_file(picture)
    found = ["margin (%d, %d) is %r, the picture's %r" % (x, y, image.pixel(x, y), expected.pixel(x, y))
             for x in test_skins.MARGIN_COLUMNS for y in range(expected.height)
             if not test_skins.close(image.pixel(x, y), expected.pixel(x, y))]
    left, top, width, height = test_skins.CAPTION_BOX
    if not any(test_skins.close(image.pixel(x, y), caption, 8)
               for x in range(left, left + width) for y in range(top, top + height)):
        found.append("no caption pixel in %r" % (caption,))
    return found[:5]


def plain_differences(image):
    """The same for the gauge without a picture: white margins, captions in
    the default colour."""
    found = ["margin (%d, %d) is %r" % (x, y, image.pixel(x, y))
             for x in test_skins.MARGIN_COLUMNS for y in range(image.height) if image.pixel(x, y) != harness.WHITE]
    left, top, width, height = test_skins.CAPTION_BOX
    if not any(test_skins.close(image.pixel(x, y), test_skins.DEFAULT_CAPTION, 8)
               for x in range(left, left + width) for y in range(top, top + height)):
        found.append("no caption pixel in the default colour")
    return found[:5]


def read_bytes(path):
    with open(path, "rb") as source:
        return source.read()


def unchanging_part(image):
    """The pixels of the margins and the first caption, which no tick changes."""
    left, top, width, height = test_skins.CAPTION_BOX
    return ([image.pixel(x, y) for x in test_skins.MARGIN_COLUMNS for y in range(image.height)],
            image.crop(left, top, width, height).data)


class SkinStepping(unittest.TestCase):
    def start(self, files, settings=SETTINGS):
        session = harness.Session(harness.options.binary, skins=files).__enter__()
        self.addCleanup(session.__exit__, None, None, None)
        if settings is not None:
            session.folder.write_text("Kalupa.ini", settings)
        self.program = session.start()
        self.window = session.find_window()
        return session

    def double_click(self, session, where):
        harness.double_click(session.display, POSITION[0] + where[0], POSITION[1] + where[1])

    def expect_skin(self, session, name):
        """Waits for Wall to name the skin and the window to show it."""
        picture = session.folder.path(name)
        caption = caption_colour(picture)
        harness.wait_until(lambda: harness.setting(session.folder, "Wall") == name, timeout=5,
                           what="Wall=%s, not %r" % (name, harness.setting(session.folder, "Wall")))
        try:
            harness.wait_until(
                lambda: not differences(harness.window_image(session.display, self.window), picture, caption),
                timeout=5, what="the window to show " + name)
        except harness.HarnessError:
            image = harness.window_image(session.display, self.window)
            path = os.path.join(harness.failure_folder(), "%s-%s.png" % (self.id().rsplit(".", 1)[-1], name))
            image.save_png(path)
            self.fail("%s is not shown: %s; screenshot %s" % (name, differences(image, picture, caption), path))

    def test_double_clicks_step_through_the_skins_in_name_order(self):
        files = [skin(name) for name in ("aurora.bmp", "aurora.dat", "dusk.jpg", "dusk.dat", "slate.gif")]
        session = self.start(files, SETTINGS + "Wall=aurora.bmp\n")
        self.expect_skin(session, "aurora.bmp")
        for step, name in enumerate(("dusk.jpg", "slate.gif", "aurora.bmp", "dusk.jpg")):
            with self.subTest(step=step, skin=name):
                # On the window and on a text alike.
                self.double_click(session, ON_WINDOW if step % 2 == 0 else ON_CAPTION)
                self.expect_skin(session, name)
        # Clicks are no drag: the gauge stays where it was.
        geometry = harness.window_geometry(session.display, self.window)
        self.assertEqual((geometry.x, geometry.y), POSITION)
        self.assertTrue(self.program.running(), self.program.log_text())

    def test_first_double_click_goes_to_the_second_picture_whatever_was_remembered(self):
        files = [skin(name) for name in ("aurora.bmp", "aurora.dat", "dusk.jpg", "dusk.dat", "slate.gif")]
        session = self.start(files, SETTINGS + "Wall=slate.gif\n")
        self.expect_skin(session, "slate.gif")
        self.double_click(session, ON_WINDOW)
        self.expect_skin(session, "dusk.jpg")

    def test_names_are_ordered_ignoring_case(self):
        session = self.start([skin("aurora.bmp"), skin("aurora.dat"), skin("dusk.jpg"), skin("dusk.dat")])
        # "Basalt" sorts between "aurora" and "dusk" when case is ignored,
        # and before both when it is not.
        shutil.copy(skin("slate.gif"), session.folder.path("Basalt.gif"))
        self.double_click(session, ON_WINDOW)
        self.expect_skin(session, "Basalt.gif")
        self.double_click(session, ON_WINDOW)
        self.expect_skin(session, "dusk.jpg")
        self.double_click(session, ON_CAPTION)
        self.expect_skin(session, "aurora.bmp")

    def test_pictures_added_and_removed_while_it_runs_are_seen(self):
        session = self.start([skin("aurora.bmp"), skin("aurora.dat")], SETTINGS + "Wall=aurora.bmp\n")
        self.expect_skin(session, "aurora.bmp")
        for name in ("dusk.jpg", "dusk.dat"):
            shutil.copy(skin(name), session.folder.path(name))
        self.double_click(session, ON_WINDOW)
        self.expect_skin(session, "dusk.jpg")
        # Back to one picture, shorter than the place it had got to.
        os.remove(session.folder.path("dusk.jpg"))
        self.double_click(session, ON_WINDOW)
        self.expect_skin(session, "aurora.bmp")

    def test_a_single_picture_is_loaded_and_written_again_at_every_double_click(self):
        session = self.start([skin("slate.gif")], SETTINGS + "Wall=gone.bmp\n")
        for attempt in range(2):
            with self.subTest(attempt=attempt):
                self.double_click(session, ON_WINDOW)
                self.expect_skin(session, "slate.gif")
                session.folder.write_text("Kalupa.ini", SETTINGS + "Wall=gone.bmp\n")
                time.sleep(0.5)

    def test_without_pictures_a_double_click_changes_and_writes_nothing(self):
        for settings in (SETTINGS, None):
            with self.subTest(settings=settings):
                session = self.start([], settings)
                path = session.folder.path("Kalupa.ini")
                time.sleep(0.3)
                before = harness.window_image(session.display, self.window)
                self.assertEqual(plain_differences(before), [])
                contents = read_bytes(path) if settings is not None else None

                self.double_click(session, ON_WINDOW)
                time.sleep(0.5)
                self.double_click(session, ON_CAPTION)
                time.sleep(0.5)

                after = harness.window_image(session.display, self.window)
                self.assertEqual(unchanging_part(after), unchanging_part(before))
                if settings is None:
                    self.assertFalse(os.path.exists(path))
                else:
                    self.assertEqual(read_bytes(path), contents)
                # The running copy's lock file aside, nothing was written.
                self.assertEqual(sorted(os.listdir(session.folder.folder)),
                                 sorted(["kalupa", ".kalupa.lock"] + (["Kalupa.ini"] if settings is not None else [])))
                self.assertTrue(self.program.running(), self.program.log_text())


if __name__ == "__main__":
    harness.main()
