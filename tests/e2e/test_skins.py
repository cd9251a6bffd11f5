"""The skins the build puts beside the program: each one decodes, is drawn at
the window's top-left unscaled, and brings its colour scheme for the captions
(or the default one, where it has no scheme file)."""

import os
import time
import unittest

import harness

# Columns no caption, value or bar reaches, where the picture shows as it is.
MARGIN_COLUMNS = (0, 1, 2, 3, 107, 108, 109, 110)
# The box of the first row's caption, "SYSTEM".
CAPTION_BOX = (5, 0, 46, 17)
# JPEG decoders may round differently by a step or two.
TOLERANCE = 3
DEFAULT_CAPTION = (255, 0, 0)


def scheme_caption_color(path):
    """The Text colour of a scheme file: "&H" + BGR in hexadecimal + "&"."""
    with open(path, encoding="ascii") as source:
        for line in source:
            key, _, value = line.strip().partition("=")
            if key == "Text":
                number = int(value.strip("&H"), 16)
                return (number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF)
    raise ValueError("no Text colour in " + path)


def close(a, b, tolerance=TOLERANCE):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


class Skins(unittest.TestCase):
    def skin_files(self):
        folder = harness.options.skins
        return sorted(os.path.join(folder, name) for name in os.listdir(folder)
                      if os.path.splitext(name)[1].lower() in (".bmp", ".jpg", ".gif"))

    def test_three_skins_two_with_a_scheme(self):
        skins = self.skin_files()
        self.assertEqual(sorted(os.path.splitext(skin)[1].lower() for skin in skins), [".bmp", ".gif", ".jpg"])
        with_scheme = [skin for skin in skins if os.path.exists(os.path.splitext(skin)[0] + ".dat")]
        self.assertEqual(len(with_scheme), 2, skins)
        for skin in skins:
            image = harness.Image.from_file(skin)
            self.assertEqual((image.width, image.height), (111, 55), skin)

    def test_each_skin_is_drawn_with_its_caption_colour(self):
        for skin in self.skin_files():
            with self.subTest(skin=os.path.basename(skin)):
                self.check_skin(skin)

    def check_skin(self, skin):
        name = os.path.basename(skin)
        scheme = os.path.splitext(skin)[0] + ".dat"
        caption = scheme_caption_color(scheme) if os.path.exists(scheme) else DEFAULT_CAPTION
        expected = harness.Image.from_file(skin)
        skins = [skin] + ([scheme] if os.path.exists(scheme) else [])
        with harness.Session(harness.options.binary, skins=skins) as session:
            session.folder.write_text("Kalupa.ini", "[Kalupa]\nWall=%s\n" % name)
            program = session.start()
            window = session.find_window()
            time.sleep(0.5)
            image = harness.window_image(session.display, window)
            self.assertTrue(program.running(), program.log_text())

        differing = [(x, y, image.pixel(x, y), expected.pixel(x, y))
                     for x in MARGIN_COLUMNS for y in range(expected.height)
                     if not close(image.pixel(x, y), expected.pixel(x, y))]
        left, top, width, height = CAPTION_BOX
        caption_pixels = [image.pixel(x, y) for x in range(left, left + width) for y in range(top, top + height)]
        has_caption_colour = any(close(pixel, caption, 8) for pixel in caption_pixels)
        if differing or not has_caption_colour:
            path = os.path.join(harness.failure_folder(), "skin-%s.png" % name)
            image.save_png(path)
            self.assertEqual(differing, [], "the picture differs in the margins; screenshot " + path)
            self.fail("no caption pixel in %r; screenshot %s" % (caption, path))


if __name__ == "__main__":
    harness.main()
