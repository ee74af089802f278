#!/usr/bin/env python3
"""Writes res/record_states.bmp: the recording page's check boxes, three 16 x 16 pictures side by side.

Picture 0 is never shown (a tree item's state 0 means no box), 1 is an empty box, 2 a ticked one.
Teal is the mask colour. Drawn below one character a pixel, in the 16 colours of the standard palette.
Run it again after changing the drawing:  tools/record_states_bitmap.py [OUTPUT]
"""
import struct
import sys
from pathlib import Path

EMPTY = ["~" * 16] * 16
UNCHECKED = [
    "~~~~~~~~~~~~~~~~",
    "~~~~~~~~~~~~~~~~",
    "~~==============",
    "~~=wwwwwwwwwwww=",
    "~~=wwwwwwwwwwww=",
    "~~=wwwwwwwwwwww=",
    "~~=wwwwwwwwwwww=",
    "~~=wwwwwwwwwwww=",
    "~~=wwwwwwwwwwww=",
    "~~=wwwwwwwwwwww=",
    "~~=wwwwwwwwwwww=",
    "~~=wwwwwwwwwwww=",
    "~~=wwwwwwwwwwww=",
    "~~=wwwwwwwwwwww=",
    "~~==============",
    "~~~~~~~~~~~~~~~~",
]
CHECKED = [
    "~~~~~~~~~~~~~~~~",
    "~~~~~~~~~~~~~~~~",
    "~~==============",
    "~~=wwwwwwwwwwww=",
    "~~=wwwwwwwwwwww=",
    "~~=wwwwwwwwwkww=",
    "~~=wwwwwwwwkkww=",
    "~~=wwkwwwwkkkww=",
    "~~=wwkkwwkkkwww=",
    "~~=wwkkkkkkwwww=",
    "~~=wwwkkkkwwwww=",
    "~~=wwwwkkwwwwww=",
    "~~=wwwwwwwwwwww=",
    "~~=wwwwwwwwwwww=",
    "~~==============",
    "~~~~~~~~~~~~~~~~",
]
PICTURES = [EMPTY, UNCHECKED, CHECKED]

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
INDEX = {
    "~": 6,   # teal: the mask colour, shown as the tree's background
    "=": 8,   # grey edge
    "w": 15,  # white face
    "k": 0,   # black tick
}


def bitmap():
    rows = ["".join(p[y] for p in PICTURES) for y in range(16)]
    width, height = len(rows[0]), len(rows)
    stride = (width * 4 + 31) // 32 * 4
    pixels = bytearray()
    for row in reversed(rows):  # a DIB is stored bottom-up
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
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "res" / "record_states.bmp"
    out.write_bytes(bitmap())
