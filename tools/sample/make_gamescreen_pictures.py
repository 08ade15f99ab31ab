#!/usr/bin/env python3
"""Writes the game screen's level ring mask into the sample work directory: the side panel's
stone outside the ring and in its hole, a dark rim on both edges and clear pixels on the ring
itself, where the progress drawn below shows through. The picture is committed in sample/; run
this again when the ring's size or colours change.

Usage: make_gamescreen_pictures.py <sample directory>
"""
import math
import struct
import sys
import zlib
from pathlib import Path

SIDE = 36
OUTER = 17.0
INNER = 10.5
RIM = 1.0
STONE = (0x1c, 0x1a, 0x18)
RIM_COLOR = (0x6a, 0x56, 0x30)
# Samples per pixel along each axis, so the ring's edges are smooth.
SAMPLES = 4


def chunk(kind, data=b""):
    body = kind.encode() + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def sample(d):
    """The colour and opacity at distance d from the centre."""
    if d > OUTER + RIM or d < INNER - RIM:
        return STONE, 1.0
    if d > OUTER or d < INNER:
        return RIM_COLOR, 1.0
    return STONE, 0.0


def pixel(x, y):
    centre = SIDE / 2
    total = [0.0, 0.0, 0.0]
    alpha = 0.0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            d = math.hypot(x + (sx + 0.5) / SAMPLES - centre, y + (sy + 0.5) / SAMPLES - centre)
            color, a = sample(d)
            alpha += a
            total = [t + c * a for t, c in zip(total, color)]
    if alpha == 0:
        return (0, 0, 0, 0)
    return tuple(round(t / alpha) for t in total) + (round(255 * alpha / SAMPLES ** 2),)


def ring_png():
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(SIDE)) for y in range(SIDE))
    return (b"\x89PNG\r\n\x1a\n" + chunk("IHDR", struct.pack(">IIBBBBB", SIDE, SIDE, 8, 6, 0, 0, 0))
            + chunk("IDAT", zlib.compress(rows, 9)) + chunk("IEND"))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    (Path(sys.argv[1]) / "gamescreen" / "level-ring.png").write_bytes(ring_png())


if __name__ == "__main__":
    main()
