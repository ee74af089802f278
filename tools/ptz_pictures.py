#!/usr/bin/env python3
"""Writes the PTZ panels' direction pictures into res/ptz/PTZSetup_new/PTZ_Res: PTZLeft.bmp and its
seven siblings, 24 x 24 pixels at 24 bits, a dark arrow on the button face.

Run it again after changing a drawing:  tools/ptz_pictures.py [FOLDER]
"""
import math
import struct
import sys
from pathlib import Path

SIZE = 24
FACE = (0xF0, 0xF0, 0xF0)
EDGE = (0xA0, 0xA0, 0xA0)
ARROW = (0x30, 0x40, 0x60)

PICTURES = {
    "PTZLeft": (-1, 0), "PTZRight": (1, 0), "PTZUp": (0, -1), "PTZDown": (0, 1),
    "PTZLeftUp": (-1, -1), "PTZRightUp": (1, -1), "PTZLeftDown": (-1, 1), "PTZRightDown": (1, 1),
}


def inside(px, py, tri):
    (x1, y1), (x2, y2), (x3, y3) = tri
    d1 = (px - x2) * (y1 - y2) - (x1 - x2) * (py - y2)
    d2 = (px - x3) * (y2 - y3) - (x2 - x3) * (py - y3)
    d3 = (px - x1) * (y3 - y1) - (x3 - x1) * (py - y1)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def draw(dx, dy):
    n = math.hypot(dx, dy)
    ux, uy = dx / n, dy / n
    c = (SIZE - 1) / 2
    s = 8.0
    tip = (c + ux * s, c + uy * s)
    back = (c - ux * s * 0.6, c - uy * s * 0.6)
    a = (back[0] - uy * s * 0.8, back[1] + ux * s * 0.8)
    b = (back[0] + uy * s * 0.8, back[1] - ux * s * 0.8)
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            if x in (0, SIZE - 1) or y in (0, SIZE - 1):
                row.append(EDGE)
            elif inside(x, y, (tip, a, b)):
                row.append(ARROW)
            else:
                row.append(FACE)
        rows.append(row)
    return rows


def bmp(rows):
    stride = (SIZE * 3 + 3) & ~3
    pixels = b""
    for row in reversed(rows):  # bottom-up
        line = b"".join(bytes((bl, g, r)) for (r, g, bl) in row)
        pixels += line + b"\0" * (stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    head = b"BM" + struct.pack("<IHHI", 14 + len(header) + len(pixels), 0, 0, 14 + len(header))
    return head + header + pixels


def main():
    root = Path(__file__).resolve().parent.parent
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "res/ptz/PTZSetup_new/PTZ_Res"
    folder.mkdir(parents=True, exist_ok=True)
    for name, (dx, dy) in PICTURES.items():
        (folder / f"{name}.bmp").write_bytes(bmp(draw(dx, dy)))


if __name__ == "__main__":
    main()
