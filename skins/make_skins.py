#!/usr/bin/env python3
"""Draws the gauge's three skins and writes their colour schemes.

    python3 skins/make_skins.py [folder]

The images are 111 x 55, the size of the window, and are drawn at its top-left
corner unscaled. Each row of the window holds a caption at the left (from x 5),
a value at the right (to x 107) and a 4-pixel bar under them (from x 4, at
y 8, 20, 32 and 47), so the designs stay calm where the texts sit: soft
gradients and faint patterns, no edges that a letter could get lost in.

aurora.bmp is written here as a 24-bit uncompressed BMP; dusk.jpg and
slate.gif are drawn here as PPM and encoded by ImageMagick's convert. The
generated files are committed, so a build only copies them.
"""

import math
import os
import struct
import subprocess
import sys
import tempfile

WIDTH = 111
HEIGHT = 55


def mix(a, b, t):
    t = min(1.0, max(0.0, t))
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def clamp_pixel(color):
    return tuple(int(round(min(255.0, max(0.0, c)))) for c in color)


def smooth(t):
    t = min(1.0, max(0.0, t))
    return t * t * (3.0 - 2.0 * t)


def aurora(x, y):
    """Pale mint to lavender, crossed by two slow ribbons of light."""
    base = mix((214, 244, 232), (226, 220, 248), x / (WIDTH - 1))
    base = mix(base, (246, 250, 252), 0.35 * (1.0 - y / (HEIGHT - 1)))
    ribbons = (
        (18.0 + 7.0 * math.sin(x / 17.0), 6.0, (178, 236, 214)),
        (38.0 + 6.0 * math.sin(x / 23.0 + 1.9), 8.0, (206, 196, 242)),
    )
    for centre, half_width, tint in ribbons:
        glow = math.exp(-((y - centre) / half_width) ** 2)
        base = mix(base, tint, 0.55 * glow)
    return clamp_pixel(base)


def dusk(x, y):
    """Deep indigo above a low plum and ember glow, with a few faint stars."""
    t = y / (HEIGHT - 1)
    if t < 0.6:
        base = mix((30, 28, 66), (62, 36, 82), smooth(t / 0.6))
    else:
        base = mix((62, 36, 82), (112, 52, 70), smooth((t - 0.6) / 0.4))
    # The glow of the set sun, low and a little to the left of the middle.
    distance = math.hypot((x - 40.0) / 70.0, (y - 62.0) / 26.0)
    base = mix(base, (150, 78, 60), 0.45 * math.exp(-distance * distance * 2.5))
    # Stars only in the upper gaps between the texts' rows.
    if (x * 37 + y * 101) % 211 == 0 and t < 0.5:
        base = mix(base, (200, 200, 230), 0.5)
    return clamp_pixel(base)


def slate(x, y):
    """Dark blue-grey with a fine diagonal weave, for the default colours."""
    shade = mix((44, 52, 64), (34, 40, 52), (x + y) / (WIDTH + HEIGHT - 2))
    if (x + y) % 4 == 0:
        shade = mix(shade, (60, 70, 86), 0.35)
    if (x - y) % 8 == 0:
        shade = mix(shade, (26, 30, 40), 0.3)
    return clamp_pixel(shade)


def render(paint):
    return [[paint(x, y) for x in range(WIDTH)] for y in range(HEIGHT)]


def write_bmp(path, rows):
    """A Windows BMP, 24 bits a pixel, no compression, rows from the bottom up,
    each row padded to a multiple of four bytes."""
    row_size = (WIDTH * 3 + 3) & ~3
    image_size = row_size * HEIGHT
    header_size = 14 + 40
    data = bytearray()
    data += struct.pack("<2sIHHI", b"BM", header_size + image_size, 0, 0, header_size)
    # 2835 pixels a metre is 72 dots an inch.
    data += struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, image_size, 2835, 2835, 0, 0)
    for row in reversed(rows):
        line = bytearray()
        for red, green, blue in row:
            line += bytes((blue, green, red))
        line += bytes(row_size - len(line))
        data += line
    with open(path, "wb") as output:
        output.write(data)


def write_ppm(path, rows):
    with open(path, "wb") as output:
        output.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT))
        for row in rows:
            output.write(bytes(channel for pixel in row for channel in pixel))


def convert(rows, path, options):
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "skin.ppm")
        write_ppm(source, rows)
        subprocess.run(["convert", source, "-strip", *options, path], check=True)


def scheme_color(red, green, blue):
    """A colour as the scheme files write it: "&H", the hexadecimal BGR value
    (blue in the high byte), "&"."""
    return "&H%02X%02X%02X&" % (blue, green, red)


def write_scheme(path, values, caption):
    """values colour the value texts from scarce (1) to plentiful (4); Text
    colours the captions."""
    lines = ["[Color]"]
    lines += ["%d=%s" % (index, scheme_color(*color)) for index, color in enumerate(values, start=1)]
    lines.append("Text=" + scheme_color(*caption))
    with open(path, "w", encoding="ascii", newline="\n") as output:
        output.write("\n".join(lines) + "\n")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))

    write_bmp(os.path.join(folder, "aurora.bmp"), render(aurora))
    # Dark inks on the pale sky.
    write_scheme(os.path.join(folder, "aurora.dat"),
                 [(176, 24, 32), (150, 90, 0), (24, 64, 160), (16, 112, 48)],
                 (40, 44, 96))

    convert(render(dusk), os.path.join(folder, "dusk.jpg"), ["-quality", "92", "-sampling-factor", "1x1"])
    # Light inks on the dark evening.
    write_scheme(os.path.join(folder, "dusk.dat"),
                 [(255, 120, 110), (255, 210, 110), (170, 200, 255), (150, 240, 170)],
                 (255, 226, 180))

    # slate.gif has no scheme file: the gauge's default colours, pale inks
    # and red captions, read on its dark weave.
    convert(render(slate), os.path.join(folder, "slate.gif"), ["+dither", "-colors", "32"])


if __name__ == "__main__":
    main()
