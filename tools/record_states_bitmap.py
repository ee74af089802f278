#!/usr/bin/env python3
"""Writes res/record_states.bmp: the recording page's check boxes, three 16 x 16 pictures side by side.

Picture 0 is never shown (a tree item's state 0 means no box), 1 is an empty box, 2 a ticked one.
Teal is the mask colour. Drawn below one character a pixel, in the 16 colours of the standard palette.
Run it again after changing the drawing:  tools/record_states_bitmap.py [OUTPUT]
"""
import sys
from pathlib import Path

import sixteen_colours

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

INDEX = {
    "~": 6,   # teal: the mask colour, shown as the tree's background
    "=": 8,   # grey edge
    "w": 15,  # white face
    "k": 0,   # black tick
}


def bitmap():
    return sixteen_colours.bitmap(["".join(p[y] for p in PICTURES) for y in range(16)], INDEX)


if __name__ == "__main__":
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "res" / "record_states.bmp"
    out.write_bytes(bitmap())
