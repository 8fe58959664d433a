#!/usr/bin/env python3
"""Draws Marquell's icon, the cut-corner plaque in cyan on transparency, and writes it as a
Windows .ico: a PNG at each of 16, 20, 24, 32, 48 and 256 pixels.

    draw_icon.py marquell.ico [--png picture.png]

--png also writes the 256-pixel picture on its own (docs/icon.png, which the README shows). Standard library only;
the output depends on nothing but this script, so every build draws the same bytes."""

import argparse
import math
import struct
import zlib

SIZES = (16, 20, 24, 32, 48, 256)
CYAN = (0x00, 0xFF, 0xFF)
FACE = (0x10, 0x13, 0x17)
SAMPLES = 4  # per pixel and axis, for smooth edges


def inside_octagon(x, y, left, top, right, bottom, cut):
    """Whether (x, y) lies in the rectangle with its four corners cut at 45 degrees by `cut`."""
    if not (left <= x <= right and top <= y <= bottom):
        return False
    dx = min(x - left, right - x)
    dy = min(y - top, bottom - y)
    return dx + dy >= cut


def colour_at(x, y, s):
    """The colour (r, g, b) at (x, y) of an icon `s` pixels wide, or None where it is transparent.
    The plaque spans the width and 70 % of the height: a cyan ring around a dark face that carries
    a cyan bar for the machine's name and a shorter one for its role."""
    left, right = s * 0.03, s * 0.97
    top, bottom = s * 0.15, s * 0.85
    cut = s * 0.13
    ring = max(1.0, s / 18)
    if not inside_octagon(x, y, left, top, right, bottom, cut):
        return None
    inner_cut = cut - ring * (2 - math.sqrt(2))
    if not inside_octagon(x, y, left + ring, top + ring, right - ring, bottom - ring, inner_cut):
        return CYAN
    bar_left = s * 0.2
    if bar_left <= x <= s * 0.8 and s * 0.34 <= y <= s * 0.34 + max(1.5, s * 0.13):
        return CYAN
    if bar_left <= x <= s * 0.56 and s * 0.56 <= y <= s * 0.56 + max(1.0, s * 0.07):
        return CYAN
    return FACE


def draw(s):
    """Rows of (r, g, b, a) pixels, top row first, each pixel the average of its samples."""
    rows = []
    step = 1 / SAMPLES
    for py in range(s):
        row = []
        for px in range(s):
            totals = [0, 0, 0]
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    colour = colour_at(px + (sx + 0.5) * step, py + (sy + 0.5) * step, s)
                    if colour:
                        covered += 1
                        for i in range(3):
                            totals[i] += colour[i]
            if covered:
                row.append(tuple(round(t / covered) for t in totals) + (round(255 * covered / SAMPLES ** 2),))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def png(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    s = len(rows)
    raw = b"".join(b"\0" + bytes(channel for pixel in row for channel in pixel) for row in rows)
    header = struct.pack(">IIBBBBB", s, s, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def icon(images):
    """The .ico file for {size: image bytes}."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries, data = b"", b""
    for s, image in images.items():
        side = 0 if s >= 256 else s
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return directory + entries + data


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("ico")
    parser.add_argument("--png")
    arguments = parser.parse_args()
    drawn = {s: draw(s) for s in SIZES}
    images = {s: png(rows) for s, rows in drawn.items()}
    with open(arguments.ico, "wb") as file:
        file.write(icon(images))
    if arguments.png:
        with open(arguments.png, "wb") as file:
            file.write(png(drawn[256]))


if __name__ == "__main__":
    main()
