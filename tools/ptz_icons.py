#!/usr/bin/env python3
"""Writes the PTZ panel's button pictures: one 20 x 20 BMP a button, 32-bit with premultiplied
alpha (what AlphaBlend draws), into libs/domectl/res/, from which the build installs them into
the panel's resource folder.

Each picture is a list of layers drawn in order; a layer is a colour and a shape, and a shape is
a test of whether a point lies inside it. Edges are smoothed by sampling each pixel 4 x 4 times.
Run it again after changing a drawing:  tools/ptz_icons.py [OUTPUT_FOLDER]
"""
import math
import struct
import sys
from pathlib import Path

SIZE = 20
SAMPLES = 4

BLUE = (38, 88, 168)
DARK = (52, 56, 64)
GREEN = (40, 150, 60)
AMBER = (224, 160, 30)
WHITE = (255, 255, 255)
RED = (196, 50, 40)


# Shapes: functions of a point (x, y) in pixel units, 0..SIZE, y downwards.
def polygon(points):
    def inside(x, y):
        winding = 0
        for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
            if y0 <= y < y1 or y1 <= y < y0:
                cross = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                if x < cross:
                    winding += 1 if y1 > y0 else -1
        return winding != 0
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in):
    return lambda x, y: r_in * r_in <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def line(x0, y0, x1, y1, width):
    """A stroke with round ends."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy or 1e-9
    r = width / 2

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= r * r
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def rotated(points, degrees, cx=SIZE / 2, cy=SIZE / 2):
    """Points turned counter-clockwise on the screen (y grows downwards)."""
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * c + (y - cy) * s, cy - (x - cx) * s + (y - cy) * c) for x, y in points]


# An arrow pointing right, centred, turned to each direction.
ARROW_RIGHT = [(3, 8), (10, 8), (10, 3.5), (17, 10), (10, 16.5), (10, 12), (3, 12)]


def arrow(degrees):
    return [(BLUE, polygon(rotated(ARROW_RIGHT, degrees)))]


def magnifier(sign):
    glass = [(DARK, ring(8.5, 8.5, 6.5, 4.6)), (DARK, line(13.2, 13.2, 17.5, 17.5, 3.2)),
             (DARK, line(6, 8.5, 11, 8.5, 1.8))]
    if sign == "+":
        glass.append((DARK, line(8.5, 6, 8.5, 11, 1.8)))
    return glass


def flower():
    petals = [circle(10 + 3.2 * math.cos(math.radians(a)), 7.5 + 3.2 * math.sin(math.radians(a)), 2.4)
              for a in range(-90, 270, 72)]
    return [(GREEN, line(10, 10, 10, 18, 1.6)), (GREEN, polygon([(10, 15), (14.5, 12.5), (13, 16)])),
            (AMBER, union(*petals)), (RED, circle(10, 7.5, 1.8))]


def mountains():
    return [(DARK, polygon([(1, 17), (7.5, 6), (11, 11), (13.5, 8), (19, 17)])),
            (WHITE, polygon([(7.5, 6), (9.4, 9.2), (8.2, 8.6), (7.2, 9.6), (5.7, 9.1)])),
            (AMBER, circle(15.5, 4, 2.2))]


def aperture(opening):
    return [(DARK, minus(circle(10, 10, 8), circle(10, 10, opening))),
            (DARK, ring(10, 10, 8.5, 7.6))]


def letters_af():
    return [(DARK, line(3, 15, 6, 5, 1.8)), (DARK, line(6, 5, 9, 15, 1.8)), (DARK, line(4.3, 11.5, 7.7, 11.5, 1.6)),
            (DARK, line(12, 5, 12, 15, 1.8)), (DARK, line(12, 5, 17, 5, 1.8)), (DARK, line(12, 9.6, 16, 9.6, 1.8)),
            # the focus frame's corners
            (BLUE, line(1, 1, 4, 1, 1.2)), (BLUE, line(1, 1, 1, 4, 1.2)), (BLUE, line(19, 1, 16, 1, 1.2)),
            (BLUE, line(19, 1, 19, 4, 1.2)), (BLUE, line(1, 19, 4, 19, 1.2)), (BLUE, line(1, 19, 1, 16, 1.2)),
            (BLUE, line(19, 19, 16, 19, 1.2)), (BLUE, line(19, 19, 19, 16, 1.2))]


def house():
    body = polygon([(10, 2.5), (18, 10), (15.5, 10), (15.5, 17), (4.5, 17), (4.5, 10), (2, 10)])
    return [(BLUE, minus(body, rect(8.5, 11.5, 11.5, 17.5)))]


def power():
    arc = minus(ring(10, 11, 7.5, 5.4), polygon([(10, 11), (5.5, 1), (14.5, 1)]))
    return [(GREEN, arc), (GREEN, line(10, 2.5, 10, 10, 2.2))]


def lamp():
    rays = [line(10 + 7 * math.cos(math.radians(a)), 8 + 7 * math.sin(math.radians(a)),
                 10 + 9 * math.cos(math.radians(a)), 8 + 9 * math.sin(math.radians(a)), 1.3)
            for a in (-150, -110, -70, -30, 10, 170)]
    return [(AMBER, circle(10, 8, 5)), (DARK, rect(7.5, 13, 12.5, 17)), (DARK, line(8, 18.5, 12, 18.5, 1.2)),
            (AMBER, union(*rays))]


PICTURES = {
    "PTZRight": arrow(0), "PTZRightUp": arrow(45), "PTZUp": arrow(90), "PTZLeftUp": arrow(135),
    "PTZLeft": arrow(180), "PTZLeftDown": arrow(225), "PTZDown": arrow(270), "PTZRightDown": arrow(315),
    "PTZHome": house(),
    "PTZZoomIn": magnifier("+"), "PTZZoomOut": magnifier("-"),
    "PTZFocusNear": flower(), "PTZFocusFar": mountains(),
    "PTZIrisOpen": aperture(5.5), "PTZIrisClose": aperture(2),
    "PTZAutoFocus": letters_af(),
    "PTZPower": power(),
    "PTZAux": lamp(),
}


def render(layers):
    """Premultiplied BGRA rows, bottom row first."""
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            r = g = b = a = 0.0
            for colour, shape in layers:
                hits = sum(shape(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                           for sx in range(SAMPLES) for sy in range(SAMPLES))
                cover = hits / (SAMPLES * SAMPLES)
                # this layer over what is below, premultiplied
                r = colour[0] * cover + r * (1 - cover)
                g = colour[1] * cover + g * (1 - cover)
                b = colour[2] * cover + b * (1 - cover)
                a = cover + a * (1 - cover)
            row += bytes((round(b), round(g), round(r), round(a * 255)))
        rows.append(bytes(row))
    return b"".join(reversed(rows))


def write_bmp(path, pixels):
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 32, 0, len(pixels), 2835, 2835, 0, 0)
    offset = 14 + len(header)
    path.write_bytes(b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + header + pixels)


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "libs/domectl/res"
    out.mkdir(parents=True, exist_ok=True)
    for name, layers in PICTURES.items():
        write_bmp(out / f"{name}.bmp", render(layers))


if __name__ == "__main__":
    main()
