#!/usr/bin/python3
"""Draws qvnlink's icon: a white sheet with a zipper on a blue tile, and an
orange badge with the two arrows of sending and fetching.

    draw_icon.py OUTPUT_DIR SIZE...

writes qvnlink-<SIZE>.png for each size given (those of the desktop's icon
theme) and qvnlink.ico for Windows (16 to 48 pixels as bitmaps, which every Windows
reads, 256 pixels as PNG). The shapes are drawn on a 256-unit square and
rasterised here with anti-aliased edges, so that the icon needs nothing but
Python to build and every size is drawn from the same shapes, never scaled
from another picture. The output is the same on every run.
"""
import math
import os
import struct
import sys
import zlib

BLUE = (0x1B, 0x5E, 0x8C)
WHITE = (0xFF, 0xFF, 0xFF)
FOLD = (0xB8, 0xCD, 0xE0)
ORANGE = (0xF2, 0x9D, 0x1F)

ICO_BITMAP_SIZES = (16, 24, 32, 48)
ICO_PNG_SIZE = 256


def rect(x0, y0, x1, y1, radius=0.0):
    """A rectangle with rounded corners: the spans of the line at height y."""
    def spans(y):
        if not y0 <= y < y1:
            return []
        depth = max(y0 + radius - y, y - (y1 - radius), 0.0)
        inset = radius - math.sqrt(max(radius * radius - depth * depth, 0.0)) if depth > 0 else 0.0
        return [(x0 + inset, x1 - inset)]
    return spans


def circle(cx, cy, r):
    def spans(y):
        dy = y - cy
        if abs(dy) >= r:
            return []
        half = math.sqrt(r * r - dy * dy)
        return [(cx - half, cx + half)]
    return spans


def polygon(*points):
    """A closed polygon, filled by the even-odd rule."""
    edges = list(zip(points, points[1:] + points[:1]))

    def spans(y):
        crossings = sorted(x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                           for (x0, y0), (x1, y1) in edges if (y0 <= y < y1) or (y1 <= y < y0))
        return list(zip(crossings[::2], crossings[1::2]))
    return spans


def shapes():
    """The icon from back to front: (colour, spans of a line)."""
    drawn = [
        (BLUE, rect(8, 8, 248, 248, 44)),
        (WHITE, polygon((64, 36), (152, 36), (196, 80), (196, 220), (64, 220))),
        (FOLD, polygon((152, 36), (152, 80), (196, 80))),
    ]
    # The zipper down the sheet: interlocking teeth and the pull.
    for tooth in range(7):
        y = 36 + 12 * tooth
        drawn.append((BLUE, rect(112, y, 130, y + 7)))
        drawn.append((BLUE, rect(126, y + 6, 144, y + 13)))
    drawn.append((BLUE, rect(114, 118, 142, 156, 6)))
    drawn.append((WHITE, rect(122, 131, 134, 147, 3)))
    # The badge: a blue ring parts it from the sheet; the arrows send and fetch.
    drawn.append((BLUE, circle(184, 188, 60)))
    drawn.append((ORANGE, circle(184, 188, 52)))
    drawn.append((WHITE, polygon((162, 154), (180, 180), (168, 180), (168, 220), (156, 220), (156, 180), (144, 180))))
    drawn.append((WHITE, polygon((206, 222), (224, 196), (212, 196), (212, 156), (200, 156), (200, 196), (188, 196))))
    return drawn


def render(size, subrows=8):
    """RGBA rows of the icon at size x size pixels. Each shape's coverage of a
    pixel is exact across and sampled on several lines down."""
    scale = 256.0 / size
    pixels = [[(0.0, 0.0, 0.0, 0.0)] * size for _ in range(size)]
    for colour, spans in shapes():
        for row in range(size):
            coverage = {}
            for sub in range(subrows):
                for a, b in spans((row + (sub + 0.5) / subrows) * scale):
                    a, b = max(a / scale, 0.0), min(b / scale, float(size))
                    for column in range(int(a), min(int(math.ceil(b)), size)):
                        part = min(b, column + 1) - max(a, column)
                        if part > 0:
                            coverage[column] = coverage.get(column, 0.0) + part / subrows
            line = pixels[row]
            for column, cover in coverage.items():
                cover = min(cover, 1.0)
                r, g, b, a = line[column]  # premultiplied
                line[column] = (colour[0] * cover + r * (1 - cover), colour[1] * cover + g * (1 - cover),
                                colour[2] * cover + b * (1 - cover), cover + a * (1 - cover))
    return [[unpremultiplied(pixel) for pixel in line] for line in pixels]


def unpremultiplied(pixel):
    r, g, b, a = pixel
    if a <= 0:
        return (0, 0, 0, 0)
    return tuple(min(255, round(channel / a)) for channel in (r, g, b)) + (round(a * 255),)


def png(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    size = len(rows)
    raw = b"".join(b"\0" + bytes(channel for pixel in line for channel in pixel) for line in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib(rows):
    """An icon bitmap: 32-bit BGRA rows bottom up, then the transparency mask."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for line in reversed(rows) for r, g, b, a in line)
    mask_stride = (size + 31) // 32 * 4
    mask = bytearray()
    for line in reversed(rows):
        bits = bytearray(mask_stride)
        for column, pixel in enumerate(line):
            if pixel[3] == 0:
                bits[column // 8] |= 0x80 >> (column % 8)
        mask += bits
    return header + colour + bytes(mask)


def ico(images):
    """images: (size, encoded image) pairs."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    data = b""
    for size, image in images:
        side = 0 if size >= 256 else size
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return directory + data


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    png_sizes = [int(size) for size in sys.argv[2:]]
    os.makedirs(out, exist_ok=True)
    drawn = {size: render(size) for size in set(png_sizes) | set(ICO_BITMAP_SIZES) | {ICO_PNG_SIZE}}
    for size in png_sizes:
        with open(os.path.join(out, f"qvnlink-{size}.png"), "wb") as f:
            f.write(png(drawn[size]))
    images = [(size, dib(drawn[size])) for size in ICO_BITMAP_SIZES] + [(ICO_PNG_SIZE, png(drawn[ICO_PNG_SIZE]))]
    with open(os.path.join(out, "qvnlink.ico"), "wb") as f:
        f.write(ico(images))


if __name__ == "__main__":
    main()
