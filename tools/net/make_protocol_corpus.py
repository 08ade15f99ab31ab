#!/usr/bin/env python3
"""Writes the seed corpus of the frame-reader fuzz target.

Each file is one mode byte (bit 0: checksum, bit 1: XTEA) followed by a byte stream of
frames built here independently of the engine: 16-bit length, Adler-32, XTEA blocks with
inner length and zero padding, key 01234567 89ABCDEF FEDCBA98 76543210.
"""
import os
import struct
import sys
import zlib

KEY = (0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210)
MASK = 0xFFFFFFFF


def xtea_block(v0, v1):
    total, delta = 0, 0x9E3779B9
    for _ in range(32):
        v0 = (v0 + ((((v1 << 4) ^ (v1 >> 5)) + v1) ^ (total + KEY[total & 3]))) & MASK
        total = (total + delta) & MASK
        v1 = (v1 + ((((v0 << 4) ^ (v0 >> 5)) + v0) ^ (total + KEY[(total >> 11) & 3]))) & MASK
    return v0, v1


def encrypt(data):
    out = b""
    for i in range(0, len(data), 8):
        v0, v1 = struct.unpack("<II", data[i:i + 8])
        out += struct.pack("<II", *xtea_block(v0, v1))
    return out


def frame(body, checksum, xtea):
    part = body
    if xtea:
        part = struct.pack("<H", len(body)) + body
        part += b"\0" * ((8 - len(part) % 8) % 8)
        part = encrypt(part)
    if checksum:
        part = struct.pack("<I", zlib.adler32(part)) + part
    return struct.pack("<H", len(part)) + part


def main(directory):
    os.makedirs(directory, exist_ok=True)
    seeds = {
        "plain_two_frames": (0, frame(b"abc", False, False) + frame(b"\x01\x02", False, False)),
        "checksum_abc": (1, frame(b"abc", True, False)),
        "xtea_six": (2, frame(b"abcdef", False, True)),
        "both_string": (3, frame(b"\x05\x00hello", True, True) + frame(b"", True, True)),
        "bad_checksum": (1, b"\x07\x00\x28\x01\x4d\x02abc"),
        "partial_block": (2, b"\x05\x00abcde"),
    }
    for name, (mode, data) in seeds.items():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(bytes([mode]) + data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../tests/fuzz/corpus/protocol"))
