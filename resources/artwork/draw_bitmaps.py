#!/usr/bin/python3
"""Draws the editor's thirteen bitmaps and writes them as 24-bit BMPs."""
import math
import os
import struct
import sys

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "bitmaps")
WHITE = (255, 255, 255)


def write_bmp(img, path):
    w, h = img.size
    stride = (w * 3 + 3) & ~3
    px = img.convert("RGB").tobytes()
    rows = []
    for y in range(h - 1, -1, -1):
        row = bytearray(px[y * w * 3:(y + 1) * w * 3])
        row[0::3], row[2::3] = row[2::3], row[0::3]
        rows.append(bytes(row) + b"\0" * (stride - w * 3))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def knob_strip(angles):
    img = Image.new("RGB", (31, 31 * len(angles)), WHITE)
    d = ImageDraw.Draw(img)
    for i, a in enumerate(angles):
        cx, cy = 15, 31 * i + 15
        d.ellipse((cx - 12, cy - 12, cx + 12, cy + 12), fill=(70, 70, 74))
        r = math.radians(a)
        d.line((cx, cy, cx + 11 * math.sin(r), cy - 11 * math.cos(r)), fill=(230, 230, 230), width=2)
    return img


def main():
    imgs = {118: Image.new("RGB", (620, 177), (240, 240, 240))}
    for i in (119, 120, 121, 123):
        imgs[i] = Image.new("RGB", (13, 20), (120, 120, 124))
    imgs[122] = Image.new("RGB", (13, 16), (120, 120, 124))
    imgs[124] = Image.new("RGB", (9, 7), (60, 60, 60))
    imgs[125] = Image.new("RGB", (9, 8), (60, 60, 60))
    onoff = Image.new("RGB", (8, 14), (80, 40, 40))
    onoff.paste((220, 40, 30), (0, 7, 8, 14))
    imgs[126] = onoff
    imgs[128] = knob_strip([-135 + 270 * i / 139 for i in range(140)])
    imgs[130] = knob_strip([30, 60, 90, 120, 150])
    imgs[131] = knob_strip([50, 90, 130])
    imgs[132] = Image.new("RGB", (318, 113), (50, 52, 56))
    for bid, img in imgs.items():
        write_bmp(img, os.path.join(OUT, "%d.bmp" % bid))


if __name__ == "__main__":
    main()
