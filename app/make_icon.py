#!/usr/bin/env python3
"""Draws the program's icon: a white card with the gauge's four bars in its
colours. For Windows, windows/kalupa.ico at 16, 32 and 48 pixels; for Linux
desktops, PNG pictures in the hicolor icon theme's layout under icons/, at the
sizes menus and launchers ask for.

    python3 app/make_icon.py

Each size of the .ico is stored as a 32-bit BMP with its AND mask, the form
every Windows version reads. The icons are committed, so a build only uses
them.
"""

import os
import struct
import zlib

BORDER = (0xC0, 0xC0, 0xFF)  # the bars' border, 0x00FFC0C0 as red, green, blue
FILL = (0x80, 0x80, 0xFF)  # the bars' fill, 0x00FF8080
CAPTION = (0xFF, 0x00, 0x00)  # the captions' default colour, &H0000FF&
EDGE = (0x60, 0x60, 0x60)
WHITE = (0xFF, 0xFF, 0xFF)
LENGTHS = (0.57, 0.9, 0.35, 0.75)  # how full each of the four bars is


def pixel(size, x, y):
    """The colour at (x, y) of the icon of the given size, top row first, or None outside the card."""
    if x == 0 or y == 0 or x == size - 1 or y == size - 1:
        return EDGE
    inner = size - 2
    rowHeight = inner / 4.0
    row = min(3, int((y - 1) / rowHeight))
    inRow = (y - 1) - row * rowHeight
    # A caption mark at the left of each row, a bar at the bottom of it.
    barTop = rowHeight * 0.45
    left = max(2, size // 8)
    right = size - 1 - max(1, size // 16)
    if inRow >= barTop and inRow < rowHeight - max(1.0, rowHeight * 0.15):
        end = left + (right - left) * LENGTHS[row]
        if left <= x < end:
            onEdge = inRow < barTop + 1 or inRow >= rowHeight - max(1.0, rowHeight * 0.15) - 1 or \
                x == left or x >= end - 1
            return BORDER if onEdge else FILL
    if inRow < barTop and left <= x < left + max(2, size // 5) and inRow >= barTop * 0.2:
        return CAPTION
    return WHITE


def image(size):
    rows = []
    for y in reversed(range(size)):  # BMP rows go bottom up
        row = b""
        for x in range(size):
            red, green, blue = pixel(size, x, y)
            row += bytes((blue, green, red, 0xFF))
        rows.append(row)
    maskRow = ((size + 31) // 32) * 4
    mask = b"\x00" * (maskRow * size)  # every pixel opaque
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(b"".join(rows)) + len(mask),
                         0, 0, 0, 0)
    return header + b"".join(rows) + mask


def png(size):
    """The icon of the given size as an RGBA PNG."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b""
    for y in range(size):
        rows += b"\x00" + b"".join(bytes((*pixel(size, x, y), 0xFF)) for x in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
            chunk(b"IEND", b""))


THEME_SIZES = (16, 32, 48, 64, 128, 256)


def write_theme_icons(folder):
    for size in THEME_SIZES:
        apps = os.path.join(folder, "hicolor", "%dx%d" % (size, size), "apps")
        os.makedirs(apps, exist_ok=True)
        with open(os.path.join(apps, "kalupa.png"), "wb") as f:
            f.write(png(size))


def write_ico(out):
    sizes = (16, 32, 48)
    images = [image(size) for size in sizes]
    data = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, picture in zip(sizes, images):
        data += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(picture), offset)
        offset += len(picture)
    data += b"".join(images)
    with open(out, "wb") as f:
        f.write(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    write_ico(os.path.join(here, "windows", "kalupa.ico"))
    write_theme_icons(os.path.join(here, "icons"))


if __name__ == "__main__":
    main()
