#!/usr/bin/env python3
"""Writes res/toolbox.bmp: the control's 16 x 15 picture in a designer's toolbox, a small camera.

The picture is drawn below, one character a pixel, in the 16 colours of the standard palette.
Run it again after changing the drawing:  tools/toolbox_bitmap.py [OUTPUT]
"""
import sys
from pathlib import Path

import sixteen_colours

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
    return sixteen_colours.bitmap(DRAWING, INDEX)


if __name__ == "__main__":
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "res" / "toolbox.bmp"
    out.write_bytes(bitmap())
