#!/usr/bin/env python3
"""Writes the seed corpus of the PNG/APNG decoder's fuzz target: a few small, valid pictures
that between them reach every colour type, interlacing, PLTE/tRNS and the animation chunks.

Usage: make_apng_corpus.py <output directory>
"""
import random
import struct
import sys
import zlib
from pathlib import Path


def chunk(kind, data=b""):
    body = kind.encode() + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def ihdr(w, h, depth, colour, interlace=0):
    return chunk("IHDR", struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, interlace))


def rows(w, h, bpp_bits, seed, filters=(0, 1, 2, 3, 4)):
    # Random row bytes behind cycling filter types: valid data for any filter.
    rnd = random.Random(seed)
    row_bytes = (w * bpp_bits + 7) // 8
    out = bytearray()
    for y in range(h):
        out.append(filters[y % len(filters)])
        out += bytes(rnd.randrange(256) for _ in range(row_bytes))
    return zlib.compress(bytes(out))


def interlaced_rows(w, h, bpp_bits, seed):
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    rnd = random.Random(seed)
    out = bytearray()
    for x0, y0, dx, dy in passes:
        pw, ph = (w - x0 + dx - 1) // dx if w > x0 else 0, (h - y0 + dy - 1) // dy if h > y0 else 0
        if pw == 0 or ph == 0:
            continue
        for y in range(ph):
            out.append(y % 5)
            out += bytes(rnd.randrange(256) for _ in range((pw * bpp_bits + 7) // 8))
    return zlib.compress(bytes(out))


SIG = b"\x89PNG\r\n\x1a\n"


def fctl(seq, w, h, x, y, num, den, dispose, blend):
    return chunk("fcTL", struct.pack(">IIIIIHHBB", seq, w, h, x, y, num, den, dispose, blend))


def fdat(seq, data):
    return chunk("fdAT", struct.pack(">I", seq) + data)


def files():
    yield "rgba8.png", SIG + ihdr(7, 5, 8, 6) + chunk("IDAT", rows(7, 5, 32, 1)) + chunk("IEND")
    palette = bytes(random.Random(2).randrange(256) for _ in range(48))
    yield "palette4_trns.png", (SIG + ihdr(9, 4, 4, 3) + chunk("PLTE", palette) + chunk("tRNS", b"\x00\x80\xff")
                                + chunk("IDAT", rows(9, 4, 4, 3)) + chunk("IEND"))
    yield "grey2_interlaced.png", (SIG + ihdr(11, 9, 2, 0, 1) + chunk("tRNS", b"\x00\x03")
                                   + chunk("IDAT", interlaced_rows(11, 9, 2, 4)) + chunk("IEND"))
    yield "rgb16_trns.png", (SIG + ihdr(4, 3, 16, 2) + chunk("tRNS", b"\x12\x34\x56\x78\x9a\xbc")
                             + chunk("IDAT", rows(4, 3, 48, 5)) + chunk("IEND"))
    yield "greyalpha16_interlaced.png", (SIG + ihdr(5, 6, 16, 4, 1) + chunk("IDAT", interlaced_rows(5, 6, 32, 6))
                                         + chunk("IEND"))
    yield "apng_frame_first.png", (SIG + ihdr(6, 4, 8, 6) + chunk("acTL", struct.pack(">II", 3, 0))
                                   + fctl(0, 6, 4, 0, 0, 1, 0, 0, 1) + chunk("IDAT", rows(6, 4, 32, 7))
                                   + fctl(1, 3, 2, 1, 1, 3, 100, 1, 1) + fdat(2, rows(3, 2, 32, 8))
                                   + fctl(3, 2, 2, 4, 2, 100, 1, 2, 1) + fdat(4, rows(2, 2, 32, 9)) + chunk("IEND"))
    yield "apng_image_first.png", (SIG + ihdr(5, 5, 8, 2) + chunk("tRNS", b"\x00\x01\x00\x02\x00\x03")
                                   + chunk("acTL", struct.pack(">II", 2, 1)) + chunk("IDAT", rows(5, 5, 24, 10))
                                   + fctl(0, 5, 5, 0, 0, 1, 10, 2, 0) + fdat(1, rows(5, 5, 24, 11))
                                   + fctl(2, 2, 3, 3, 2, 1, 10, 0, 1) + fdat(3, rows(2, 3, 24, 12)) + chunk("IEND"))


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, data in files():
        (out / name).write_bytes(data)


if __name__ == "__main__":
    main()
