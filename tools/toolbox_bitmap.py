#!/usr/bin/env python3
"""Writes res/toolbox.bmp: the control's 16 x 15 picture in a designer's toolbox, a small camera.

The picture is drawn below, one character a pixel, in the 16 colours of the standard palette.
Run it again after changing the drawing:  tools/toolbox_bitmap.py [OUTPUT]
"""
import struct
import sys
from pathlib import Path

DRAWING = [
    "................",
    "................",
    "....######......",
    "...#======#.....",
    ".##############.",
    ".#====####==rr#.",
    ".#===#cccc#===#.",
    ".#==#cbwwbc#==#.",
    ".#==#cwbbbc#==#.",
    ".#==#cbbbbc#==#.",
    ".#==#cbbbbc#==#.",
    ".#===#cccc#===#.",
    ".#====####====#.",
    ".##############.",
    "................",
]

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
INDEX = {
    ".": 7,   # silver: the toolbox's face colour
    "#": 0,   # black outline
    "=": 8,   # grey body
    "c": 12,  # blue lens ring
    "b": 4,   # navy lens
    "w": 15,  # white glint
    "r": 9,   # red recording light
}


def bitmap():
    width, height = len(DRAWING[0]), len(DRAWING)
    assert all(len(row) == width for row in DRAWING), "every row has the same width"
    stride = (width * 4 + 31) // 32 * 4
    pixels = bytearray()
    for row in reversed(DRAWING):  # a DIB is stored bottom-up
        line = bytearray()
        for i in range(0, width, 2):
            line.append(INDEX[row[i]] << 4 | INDEX[row[i + 1]])
        pixels += line.ljust(stride, b"\0")
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(pixels), 2835, 2835, 16, 0)
    offset = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + palette + bytes(pixels)


if __name__ == "__main__":
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "res" / "toolbox.bmp"
    out.write_bytes(bitmap())
