#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
"""Writes the hand-made seeds of the picture fuzz target into corpus/picture:
one small BMP file for each depth and header the decoder knows, and PNG files
of the layouts libpng converts (grey, 16-bit channels, alpha, palette with
transparency, Adam7 interlacing). The demos' pictures are seeds as well,
copied beside them (the small ones: the fuzzer runs on small inputs)."""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "picture")


def bmp(name, bpp, w, h, header=40, topdown=False, compression=0, palette=None, masks=None):
    rowbytes = (w * bpp + 31) // 32 * 4
    if palette is None and bpp <= 8:
        palette = [((i * 53) & 255, (i * 97) & 255, (i * 31) & 255) for i in range(1 << bpp)]
    pal = palette or []
    extra = struct.pack("<III", *masks) if masks else b""
    if header == 12:
        info = struct.pack("<IHHHH", 12, w, h, 1, bpp)
        palbytes = b"".join(struct.pack("<BBB", b, g, r) for (r, g, b) in pal)
    else:
        info = struct.pack("<IiiHHIIiiII", 40, w, -h if topdown else h, 1, bpp, compression,
                           rowbytes * h, 2835, 2835, len(pal), 0)
        palbytes = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in pal)
    offset = 14 + len(info) + len(extra) + len(palbytes)
    rows = b""
    for y in range(h):
        bits = nbits = 0
        row = bytearray()
        for x in range(w):
            if bpp <= 8:
                bits = (bits << bpp) | ((x * 7 + y * 3) & ((1 << bpp) - 1))
                nbits += bpp
                while nbits >= 8:
                    nbits -= 8
                    row.append((bits >> nbits) & 255)
            elif bpp == 16:
                row += struct.pack("<H", (x * 1234 + y * 4321) & 0xFFFF)
            else:
                row += bytes(((x * 40) & 255, (y * 40) & 255, ((x + y) * 20) & 255)) + (b"\0" if bpp == 32 else b"")
        if nbits:
            row.append((bits << (8 - nbits)) & 255)
        rows += bytes(row) + b"\0" * (rowbytes - len(row))
    data = info + extra + palbytes + rows
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + len(data), 0, 0, offset) + data)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(name, w, h, colortype, depth, interlace=False, plte=None, trns=None):
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colortype]
    # Adam7 passes as (x0, y0, dx, dy); a plain image is one pass.
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
              (0, 1, 1, 2)] if interlace else [(0, 0, 1, 1)]
    raw = b""
    for (x0, y0, dx, dy) in passes:
        pw = max(0, (w - x0 + dx - 1) // dx)
        ph = max(0, (h - y0 + dy - 1) // dy)
        if pw == 0 or ph == 0:
            continue
        for y in range(ph):
            raw += b"\0" + bytes(((x * 13 + y * 7 + x0) & 255) for x in range((pw * channels * depth + 7) // 8))
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colortype, 0, 0, int(interlace)))
    if plte:
        out += chunk(b"PLTE", plte)
    if trns:
        out += chunk(b"tRNS", trns)
    out += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(out)


os.makedirs(OUT, exist_ok=True)
bmp("bmp1.bmp", 1, 9, 5)
bmp("bmp4.bmp", 4, 7, 3)
bmp("bmp8.bmp", 8, 5, 4)
bmp("bmp8core.bmp", 8, 4, 3, header=12, palette=[(i, 255 - i, i // 2) for i in range(256)])
bmp("bmp16.bmp", 16, 5, 3)
bmp("bmp16fields.bmp", 16, 4, 2, compression=3, masks=(0xF800, 0x07E0, 0x001F))
bmp("bmp24.bmp", 24, 6, 4)
bmp("bmp24topdown.bmp", 24, 3, 5, topdown=True)
bmp("bmp32.bmp", 32, 4, 4)
bmp("bmp32fields.bmp", 32, 3, 2, compression=3, masks=(0x00FF0000, 0x0000FF00, 0x000000FF))
png("gray1.png", 9, 3, 0, 1)
png("gray16.png", 3, 3, 0, 16)
png("grayalpha.png", 4, 2, 4, 8)
png("rgb16.png", 3, 2, 2, 16)
png("rgba.png", 5, 5, 6, 8, interlace=True)
png("palette4.png", 6, 3, 3, 4, plte=bytes(range(48)), trns=bytes([0, 128]))
