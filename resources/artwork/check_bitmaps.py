#!/usr/bin/env python3
"""Checks the committed editor bitmaps against what the editor relies on.

    python3 resources/artwork/check_bitmaps.py [bitmap folder]

Checks both sets: the panel's own size (<id>.bmp) and the HiDPI set at twice
the resolution (<id + 1000>.bmp), each against the same rules in its own
pixels. Reads the files with its own BMP parser (standard library only), so it also
checks the header fields the resource compiler and the Linux embedding read.
Exits non-zero and lists every problem found.
"""
import math
import os
import struct
import sys

import record

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_DIR = os.path.normpath(os.path.join(HERE, "..", "bitmaps"))
WHITE = (255, 255, 255)

# Each knob strip's images, one per step of the stepped knobs, each 31 x 31.
KNOB_IMAGE = 31
# 506 is the continuous knob dimmed, for the strip's Phase while Link is off.
STRIPS = {128: 140, 130: len(record.WAVEFORMS), 131: len(record.FILTER_TYPES), 506: 140}
# The pointer is lighter than anything else within the knob: on the dimmed
# knob, whose body is lighter too, by a higher threshold.
POINTER_LIGHTER_THAN = {506: 200}
SIZES = {118: (620, 177), 119: (13, 20), 120: (13, 20), 121: (13, 20), 122: (13, 16),
         123: (13, 20), 124: (9, 7), 125: (9, 8), 126: (8, 14), 132: (318, 113),
         # The LV2 UI's strip below the panel, its stereo group and its lit
         # division cells; dimmed, the Division part of the strip, the lit
         # cells and the stereo group.
         500: (620, 55), 501: (161, 43), 502: (434, 16),
         503: (436, 31), 504: (434, 16), 505: (161, 43)}
SIZES.update({bid: (KNOB_IMAGE, KNOB_IMAGE * images) for bid, images in STRIPS.items()})
# Rows of each handle or marker that lie inside its slider's own rectangle
# and are not shared with a neighbouring view; the rest must stay clear.
VISIBLE_ROWS = {119: range(0, 20), 120: range(0, 20), 121: range(0, 20), 123: range(0, 20),
                122: range(0, 9), 124: range(1, 6), 125: range(0, 6)}
DISPLAY_ROWS = [(23, 30, 244), (50, 57, 242), (77, 84, 240), (104, 111, 239), (131, 138, 239)]
DISPLAY_X = (90, 140)   # the displays draw the panel from x 90 into 96..140
SCALED_ID_OFFSET = 1000  # the 2x picture of bitmap id


class Bmp:
    def __init__(self, data):
        self.problems = []
        (magic, file_size, r1, r2, offset, info_size, w, h, planes, bpp, compression,
         image_size, _, _, used, _) = struct.unpack_from("<2sIHHIIiiHHIIiiII", data)
        stride = (w * 3 + 3) & ~3
        expect = {"magic": (magic, b"BM"), "file size": (file_size, len(data)),
                  "reserved": ((r1, r2), (0, 0)), "pixel offset": (offset, 54),
                  "info header size": (info_size, 40), "planes": (planes, 1),
                  "bits per pixel": (bpp, 24), "compression": (compression, 0),
                  "image size": (image_size, stride * abs(h)), "palette": (used, 0),
                  "length": (len(data), 54 + stride * abs(h))}
        for field, (got, want) in expect.items():
            if got != want:
                self.problems.append("%s is %r, expected %r" % (field, got, want))
        if h <= 0:
            self.problems.append("rows are not stored bottom-up (height %d)" % h)
        self.size = (w, abs(h))
        self.rows = []
        if self.problems:
            return
        for y in range(h):
            start = 54 + (h - 1 - y) * stride
            row = data[start:start + w * 3]
            if any(data[start + w * 3:start + stride]):
                self.problems.append("row %d has non-zero padding" % y)
            self.rows.append([(row[i + 2], row[i + 1], row[i]) for i in range(0, w * 3, 3)])

    def px(self, x, y):
        return self.rows[y][x]

    def image(self, index, height):
        return [row[:] for row in self.rows[index * height:(index + 1) * height]]


def pointer_angle(img, k, lighter_than=150):
    """Clockwise degrees from straight up of the light pointer on the dark knob."""
    sx = sy = total = 0.0
    for y, row in enumerate(img):
        for x, p in enumerate(row):
            dx, dy = (x + 0.5) / k - 15.5, (y + 0.5) / k - 15.5
            if 3 <= math.hypot(dx, dy) <= 10 and p != WHITE and min(p) > lighter_than:
                weight = min(p) - lighter_than
                sx, sy, total = sx + dx * weight, sy + dy * weight, total + weight
    if total == 0:
        return None
    return math.degrees(math.atan2(sx / total, -sy / total))


def check_knob_strip(bid, bmp, count, k):
    problems = []
    images = [bmp.image(i, 31 * k) for i in range(count)]
    if len({repr(i) for i in images}) != count:
        problems.append("%d: its %d images are not all different" % (bid, count))
    angles = []
    for i, img in enumerate(images):
        for y in range(31 * k):
            for x in range(31 * k):
                r = math.hypot((x + 0.5) / k - 15.5, (y + 0.5) / k - 15.5)
                if r <= 10 and img[y][x] == WHITE:
                    problems.append("%d: image %d has pure white inside the knob at %d,%d" % (bid, i, x, y))
                if r >= 14.5 and img[y][x] != WHITE:
                    problems.append("%d: image %d covers the panel at %d,%d" % (bid, i, x, y))
        angles.append(pointer_angle(img, k, POINTER_LIGHTER_THAN.get(bid, 150)))
    if None in angles:
        problems.append("%d: an image has no visible pointer" % bid)
        return problems
    if any(b <= a for a, b in zip(angles, angles[1:])):
        problems.append("%d: the pointer does not turn clockwise image by image" % bid)
    if count == 140:
        for i, want in ((0, -135), (69, 0), (70, 0), (139, 135)):
            if abs(angles[i] - want) > 6:
                problems.append("%d: image %d points at %.1f degrees, expected about %d" % (bid, i, angles[i], want))
    elif not all(0 < a < 180 for a in angles):
        problems.append("%d: the pointer leaves the label side (right) of the knob" % bid)
    return problems


def check_handle(bid, bmp, k):
    problems = []
    w, h = bmp.size
    rows = VISIBLE_ROWS[bid]
    visible = range(rows.start * k, rows.stop * k)
    for y in range(h):
        for x in range(w):
            white = bmp.px(x, y) == WHITE
            if y not in visible and not white:
                problems.append("%d: row %d lies outside the slider but is drawn" % (bid, y))
                break
    centre = w // 2
    for y in visible:
        if bid in (124, 125):
            continue
        for x in range(1, w - 1):
            if bmp.px(x, y) == WHITE and y not in (visible[0], visible[-1]):
                problems.append("%d: pure white inside the handle at %d,%d" % (bid, x, y))
    if all(bmp.px(centre, y) == WHITE for y in visible):
        problems.append("%d: nothing drawn in the middle column" % bid)
    return problems


def check_panel(bmp, k):
    problems = []
    for top, bottom, level in DISPLAY_ROWS:
        for y in range(top * k, bottom * k):
            for x in range(DISPLAY_X[0] * k, DISPLAY_X[1] * k):
                if bmp.px(x, y) != (level, level, level):
                    problems.append("118: display spot %d,%d is %r, expected grey %d"
                                    % (x, y, bmp.px(x, y), level))
                    break
    return problems


def check_set(folder, k):
    problems = []
    for bid, (w, h) in sorted(SIZES.items()):
        name = bid + SCALED_ID_OFFSET * (k - 1)
        path = os.path.join(folder, "%d.bmp" % name)
        if not os.path.exists(path):
            problems.append("%d: missing" % name)
            continue
        with open(path, "rb") as f:
            bmp = Bmp(f.read())
        problems += ["%d: %s" % (name, p) for p in bmp.problems]
        if bmp.problems:
            continue
        size = (w * k, h * k)
        if bmp.size != size:
            problems.append("%d: size %dx%d, expected %dx%d" % ((name,) + bmp.size + size))
            continue
        if bid in STRIPS:
            found = check_knob_strip(bid, bmp, STRIPS[bid], k)
        elif bid in VISIBLE_ROWS:
            found = check_handle(bid, bmp, k)
        elif bid == 118:
            found = check_panel(bmp, k)
        else:
            found = []
        problems += ["%s (%dx)" % (p, k) for p in found]
    return problems


def check(folder):
    return check_set(folder, 1) + check_set(folder, 2)


def main(argv):
    folder = argv[1] if len(argv) > 1 else DEFAULT_DIR
    problems = check(folder)
    for p in problems:
        print(p)
    print("%s: %d problem(s)" % (folder, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
