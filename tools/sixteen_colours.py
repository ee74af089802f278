"""The 16-colour bitmaps of res/, drawn in text: one character a pixel, each character an index into
the standard palette. tools/toolbox_bitmap.py and tools/record_states_bitmap.py draw with it."""
import struct

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def bitmap(rows, index):
    """A .bmp file of `rows` (text, top row first, every row as wide), `index` mapping a character
    to its palette entry."""
    width, height = len(rows[0]), len(rows)
    assert all(len(row) == width for row in rows), "every row has the same width"
    stride = (width * 4 + 31) // 32 * 4
    pixels = bytearray()
    for row in reversed(rows):  # a DIB is stored bottom-up
        line = bytearray()
        for i in range(0, width, 2):
            line.append(index[row[i]] << 4 | index[row[i + 1]])
        pixels += line.ljust(stride, b"\0")
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(pixels), 2835, 2835, 16, 0)
    offset = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + palette + bytes(pixels)
