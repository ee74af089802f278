#!/usr/bin/env python3
"""Writes alert.wav, the control's alarm sound: two short rising tones, 22,050 Hz, 16-bit mono.

The build runs it into the install folder:  libs/alert/alert_tone.py OUTPUT
"""
import math
import struct
import sys
from pathlib import Path

RATE = 22050
VOLUME = 0.45
# (frequency in Hz, seconds); a frequency of 0 is silence.
NOTES = [(880.0, 0.16), (0.0, 0.06), (1318.5, 0.22)]
FADE = 0.012  # seconds of fade at each end of a tone, so that it does not click


def samples():
    for frequency, seconds in NOTES:
        count = int(RATE * seconds)
        for i in range(count):
            if frequency == 0.0:
                yield 0
                continue
            t = i / RATE
            edge = min(t, seconds - t) / FADE
            envelope = min(1.0, edge) * math.exp(-2.5 * t)
            # A little of the octave above makes it ring rather than buzz.
            wave = math.sin(2 * math.pi * frequency * t) + 0.25 * math.sin(4 * math.pi * frequency * t)
            yield int(32767 * VOLUME * envelope * wave / 1.25)


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else "alert.wav")
    data = b"".join(struct.pack("<h", s) for s in samples())
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    header += b"data" + struct.pack("<I", len(data))
    out.write_bytes(header + data)


if __name__ == "__main__":
    main()
