#!/usr/bin/env python3
"""Writes the arena's pictures into the sample work directory: one small flat-colour PNG for
each picture the arena loads, so the sample starts the arena without missing files. The
pictures are committed in sample/; run this again when the arena's list of pictures changes.

Usage: make_arena_pictures.py <sample directory>
"""
import struct
import sys
import zlib
from pathlib import Path

POWERS = ["shield", "hp", "multi", "speed", "ricochet", "swift", "mystery", "double"]
# (name, side, rgba); nine-slice panels need a side above twice their border.
PICTURES = (
    [(f"arena-ui/icon-{w}.png", 16, (200, 170, 60, 255)) for w in POWERS]
    + [(f"arena-ui/icon-{w}-2x.png", 32, (200, 170, 60, 255)) for w in POWERS]
    + [(f"arena-ui/slot-{w}.png", 32, (40, 50, 70, 255)) for w in POWERS]
    + [(f"arena-ui/glow-{w}.png", 16, (255, 230, 140, 96)) for w in POWERS]
    + [(f"arena-ui/{n}.png", 32, (30, 36, 48, 230)) for n in ("panel", "panel-compact", "backdrop")]
    + [("arena-ui/header-rule.png", 64, (200, 160, 64, 255))]
    + [(f"arena-ui/pip-heart{s}.png", 16, c) for s, c in
       (("", (210, 40, 50, 255)), ("-empty", (70, 30, 35, 255)), ("-shield", (90, 150, 230, 255)))]
    + [(f"arena-ui/icon-{n}{x}.png", 16 if not x else 32, (220, 220, 220, 255))
       for n in ("swords", "crown", "skull") for x in ("", "-2x")]
    + [(f"arena-ui/button-{n}.png", 16, c) for n, c in
       (("primary", (58, 110, 165, 255)), ("secondary", (70, 76, 88, 255)), ("danger", (165, 50, 50, 255)))]
    + [(f"arena-ui/bar-{n}.png", 8, c) for n, c in
       (("track", (20, 20, 24, 255)), ("fill-gold", (200, 160, 64, 255)), ("fill-red", (190, 50, 50, 255)),
        ("fill-green", (60, 160, 80, 255)))]
    + [("arena-ui/vignette.png", 16, (0, 0, 0, 64)), ("arena-ui/ring.png", 16, (255, 255, 255, 160)),
       ("arena-ui/shadow.png", 16, (0, 0, 0, 96)), ("arena-ui/glow-white.png", 16, (255, 255, 255, 96))]
    + [(f"arena-ui/{n}.png", 32, (240, 220, 160, 255)) for n in
       ("title-fight", "count-1", "count-2", "count-3", "title-victory", "title-defeat", "title-forfeit",
        "title-cancelled")]
    + [(f"arena-ui/overhead-{n}.png", 16, (200, 200, 120, 255)) for n in ("haste", "shield")]
    + [("images/game/states/haste.png", 16, (90, 200, 90, 255)),
       ("images/game/states/magic_shield.png", 16, (90, 150, 230, 255)),
       ("images/rune-original-art/cinderheart.png", 16, (220, 90, 40, 255))]
    + [(f"arena-hud/icons/{n}.png", 48, (120, 60, 160, 255)) for n in
       ("bolt", "root", "chain", "overcharge", "brand_bolt", "brand_blast", "brand_conflagration",
        "brand_pyroclasm")]
)


def chunk(kind, data=b""):
    body = kind.encode() + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png(side, rgba):
    row = b"\0" + bytes(rgba) * side
    return (b"\x89PNG\r\n\x1a\n" + chunk("IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0))
            + chunk("IDAT", zlib.compress(row * side, 9)) + chunk("IEND"))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = Path(sys.argv[1])
    for name, side, rgba in PICTURES:
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(png(side, rgba))


if __name__ == "__main__":
    main()
