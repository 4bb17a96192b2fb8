#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
"""Draws the pictures of the Balls example and writes them as PNG files into
pictures/ beside this script:

  field.png   320 x 240  the stage's background: a night-blue gradient with a grid
  star.png     32 x 32   a yellow five-pointed star on black (its transparent colour)
  red.png      24 x 24   shaded balls on magenta (#FF00FF, their transparent colour)
  blue.png     24 x 24
  green.png    24 x 24

Everything is computed, so the files come out the same on every run:

    python3 examples/balls/make_pictures.py
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pictures")
MAGENTA = (255, 0, 255)


def png(name, width, height, rows, palette=None):
    """rows: a list of rows, each a list of (r, g, b) or of palette indices."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    if palette:
        header = struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)
        raw = b"".join(b"\0" + bytes(row) for row in rows)
        body = chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    else:
        header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
        raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)
        body = b""
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + body + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def field():
    # Sixteen shades from night blue at the top to a lighter blue at the
    # bottom, and a grid of faint lines every 40 pixels (index 16).
    palette = [(8 + 2 * i, 16 + 3 * i, 48 + 6 * i) for i in range(16)] + [(70, 90, 150)]
    rows = []
    for y in range(240):
        shade = y * 16 // 240
        rows.append([16 if (x % 40 == 0 or y % 40 == 0) else shade for x in range(320)])
    png("field.png", 320, 240, rows, palette)


def ball(name, color):
    # A disc of radius 11.5 lit from the upper left; every pixel inside keeps
    # some colour, so no opaque pixel is black or magenta.
    rows = []
    for y in range(24):
        row = []
        for x in range(24):
            dx, dy = x + 0.5 - 12, y + 0.5 - 12
            if dx * dx + dy * dy > 11.5 * 11.5:
                row.append(MAGENTA)
                continue
            hx, hy = x + 0.5 - 8, y + 0.5 - 8
            light = max(0.0, 1.0 - math.sqrt(hx * hx + hy * hy) / 16)
            row.append(tuple(min(255, int(40 + c * (0.45 + 0.55 * light) + 120 * light ** 4)) for c in color))
        rows.append(row)
    png(name, 24, 24, rows)


def star():
    # Five points of radius 15 round the centre, inner radius 6.
    points = []
    for k in range(10):
        r = 15 if k % 2 == 0 else 6
        a = -math.pi / 2 + k * math.pi / 5
        points.append((16 + r * math.cos(a), 16 + r * math.sin(a)))

    def inside(px, py):
        hit = False
        for i in range(10):
            (x1, y1), (x2, y2) = points[i], points[(i + 1) % 10]
            if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
                hit = not hit
        return hit

    rows = [[(255, 220, 40) if inside(x + 0.5, y + 0.5) else (0, 0, 0) for x in range(32)] for y in range(32)]
    png("star.png", 32, 32, rows)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    field()
    star()
    ball("red.png", (220, 40, 40))
    ball("blue.png", (50, 90, 230))
    ball("green.png", (40, 190, 70))
