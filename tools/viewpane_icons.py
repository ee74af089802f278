#!/usr/bin/env python3
"""Writes libs/viewpane/toolbar.bmp: the viewer's toolbar pictures, 16 x 16 each, side by side.

Each picture is drawn below, one character a pixel; "." is the mask colour (magenta), which the
toolbar leaves transparent. The order is the toolbar's picture index (libs/viewpane/toolbar.cpp).
Run it again after changing a drawing:  tools/viewpane_icons.py [OUTPUT]
"""
import struct
import sys
from pathlib import Path

ICONS = {
    "snapshot": [
        "................",
        "................",
        ".....######.....",
        "....#wwwwww#....",
        ".##############.",
        ".#gggggggggggg#.",
        ".#ggg#####gggg#.",
        ".#gg#bbbbb#ggr#.",
        ".#g#bbwwbbb#gg#.",
        ".#g#bwbbbbb#gg#.",
        ".#g#bbbbbbb#gg#.",
        ".#gg#bbbbb#ggg#.",
        ".#ggg#####gggg#.",
        ".##############.",
        "................",
        "................",
    ],
    "record": [
        "................",
        "................",
        "......####......",
        "....##rrrr##....",
        "...#rrrrrrrr#...",
        "...#rrwwrrrr#...",
        "..#rrwrrrrrrr#..",
        "..#rrrrrrrrrr#..",
        "..#rrrrrrrrrr#..",
        "..#rrrrrrrrrr#..",
        "...#rrrrrrrr#...",
        "...#rrrrrrrr#...",
        "....##rrrr##....",
        "......####......",
        "................",
        "................",
    ],
    "fullscreen": [
        "................",
        ".######..######.",
        ".#wwww#..#wwww#.",
        ".#ww##....##ww#.",
        ".#w#w#....#w#w#.",
        ".##..##..##..##.",
        "......#..#......",
        "................",
        "................",
        "......#..#......",
        ".##..##..##..##.",
        ".#w#w#....#w#w#.",
        ".#ww##....##ww#.",
        ".#wwww#..#wwww#.",
        ".######..######.",
        "................",
    ],
    "listen": [
        "................",
        "................",
        "......##....#...",
        ".....#w#.....#..",
        "....#ww#..#...#.",
        "####www#...#..#.",
        "#wwwwww#...#...#",
        "#wwwwww#.#..#..#",
        "#wwwwww#.#..#..#",
        "#wwwwww#...#...#",
        "####www#...#..#.",
        "....#ww#..#...#.",
        ".....#w#.....#..",
        "......##....#...",
        "................",
        "................",
    ],
    "talk": [
        "................",
        "......####......",
        ".....#wwww#.....",
        ".....#wwww#.....",
        ".....#wwww#.....",
        ".....#wwww#.....",
        "...#.#wwww#.#...",
        "...#.#wwww#.#...",
        "...#..####..#...",
        "....#......#....",
        ".....######.....",
        ".......##.......",
        ".......##.......",
        ".....######.....",
        "................",
        "................",
    ],
    "counter": [
        "................",
        "....###...###...",
        "...#yyy#.#ggg#..",
        "...#yyy#.#ggg#..",
        "....###...###...",
        "...#####.#####..",
        "..#yyyyy#ggggg#.",
        "..#yyyyy#ggggg#.",
        "..#yyyyy#ggggg#.",
        "...#yyy#.#ggg#..",
        "...#y#y#.#g#g#..",
        "...#y#y#.#g#g#..",
        "...##.##.##.##..",
        "................",
        "................",
        "................",
    ],
    "gps": [
        "................",
        ".....######.....",
        "....#rrrrrr#....",
        "...#rrrrrrrr#...",
        "...#rrr##rrr#...",
        "...#rr#ww#rr#...",
        "...#rr#ww#rr#...",
        "...#rrr##rrr#...",
        "....#rrrrrr#....",
        ".....#rrrr#.....",
        "......#rr#......",
        ".......##.......",
        "....########....",
        "...#bbbbbbbb#...",
        "....########....",
        "................",
    ],
    "ptz": [
        "................",
        ".......##.......",
        "......#ww#......",
        ".....#wwww#.....",
        "......#ww#......",
        "..#...#ww#...#..",
        ".##...####...##.",
        "#ww######ww####.",
        "#ww######ww####.",
        ".##...####...##.",
        "..#...#ww#...#..",
        "......#ww#......",
        ".....#wwww#.....",
        "......#ww#......",
        ".......##.......",
        "................",
    ],
    "outputs": [
        "................",
        "..############..",
        "..#gggggggggg#..",
        "..#g########g#..",
        "..#g#wwwwww#g#..",
        "..#g#w####w#g#..",
        "..#g#w#yy#w#g#..",
        "..#g#w#yy#w#g#..",
        "..#g#w####w#g#..",
        "..#g#wwwwww#g#..",
        "..#g########g#..",
        "..#gggggggggg#..",
        "..############..",
        "...#.#.#.#.#....",
        "...#.#.#.#.#....",
        "................",
    ],
    "update": [
        "................",
        ".......##.......",
        "......#gg#......",
        ".....#gggg#.....",
        "....#gggggg#....",
        "...#gggggggg#...",
        "...####gg####...",
        "......#gg#......",
        "......#gg#......",
        "......#gg#......",
        "......####......",
        "..#..........#..",
        "..#..........#..",
        "..############..",
        "................",
        "................",
    ],
    "settings": [
        "................",
        "......####......",
        "...##.#ww#.##...",
        "..#ww##ww##ww#..",
        "..#wwwwwwwwww#..",
        "...#www##www#...",
        ".###ww#..#ww###.",
        ".#wwww#..#wwww#.",
        ".#wwww#..#wwww#.",
        ".###ww#..#ww###.",
        "...#www##www#...",
        "..#wwwwwwwwww#..",
        "..#ww##ww##ww#..",
        "...##.#ww#.##...",
        "......####......",
        "................",
    ],
    "multicast": [
        "................",
        "..#..........#..",
        ".#w#........#w#.",
        "#w#..#....#..#w#",
        "#w#.#w#..#w#.#w#",
        "#w#.#w####w#.#w#",
        "#w#.#w#rr#w#.#w#",
        "#w#.#w#rr#w#.#w#",
        "#w#.#w####w#.#w#",
        "#w#.#w#gg#w#.#w#",
        "#w#..#.gg.#..#w#",
        ".#w#...gg...#w#.",
        "..#....gg....#..",
        "......#gg#......",
        ".....######.....",
        "................",
    ],
}

COLOURS = {
    ".": (255, 0, 255),  # mask
    "#": (24, 24, 24),
    "w": (235, 235, 235),
    "g": (150, 150, 150),
    "b": (40, 70, 160),
    "r": (210, 40, 40),
    "y": (230, 190, 40),
}


def bitmap():
    icons = list(ICONS.values())
    size = 16
    for icon in icons:
        assert len(icon) == size and all(len(row) == size for row in icon), "every picture is 16 x 16"
    width = size * len(icons)
    stride = (width * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in reversed(range(size)):  # a DIB is stored bottom-up
        line = bytearray()
        for icon in icons:
            for ch in icon[y]:
                r, g, b = COLOURS[ch]
                line += bytes((b, g, r))
        pixels += line.ljust(stride, b"\0")
    info = struct.pack("<IiiHHIIiiII", 40, width, size, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    offset = 14 + len(info)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + bytes(pixels)


if __name__ == "__main__":
    root = Path(__file__).resolve().parent.parent
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "libs" / "viewpane" / "toolbar.bmp"
    out.write_bytes(bitmap())
