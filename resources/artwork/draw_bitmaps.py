#!/usr/bin/python3
"""Draws the editor's thirteen bitmaps and the pictures of the LV2 UI's strip,
and writes them as 24-bit BMPs.

    python3 resources/artwork/draw_bitmaps.py [output folder]

The output folder defaults to resources/bitmaps. Every picture is computed
from the constants below and the steps the code names (record.py: the
parameter record's waveforms and filter types, the Division port's labels),
so the same program gives the same bytes on every run. Each is drawn twice:
at the panel's own size as <id>.bmp, and at twice
that resolution for HiDPI screens as <id + 1000>.bmp, from the same shapes
and fonts (not by doubling pixels). The constants are in the panel's own
pixels; SCALE turns them into the pixels of the picture being drawn. Pure white is the GUI kit's transparent colour: knob and slider-handle
images use it for everything the panel should show through, and never
inside the visible part of a picture.
"""
import math
import os
import struct
import sys

try:
    from PIL import Image, ImageDraw, ImageFont
except ImportError:
    # A private Python ahead of Debian's in PATH lacks python3-pil.
    if os.path.exists("/usr/bin/python3") and sys.executable != "/usr/bin/python3":
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

import record

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.normpath(os.path.join(HERE, "..", "bitmaps"))
FONT_DIR = "/usr/share/fonts/truetype/liberation/"

SS = 8  # supersampling factor for anti-aliased shapes
SCALE = 1  # picture pixels per panel pixel, while a set is drawn
SCALED_ID_OFFSET = 1000  # the 2x picture of bitmap id is id + 1000

WHITE = (255, 255, 255)
LABEL = (72, 72, 72)         # group titles
SUBLABEL = (104, 104, 104)   # captions beside knobs and tracks
BACKDROP = (222, 222, 221)   # panel outside the group frames
FRAME_EDGE = (184, 184, 184)
FRAME_LIGHT = (250, 250, 250)
GROOVE_DARK = (118, 118, 118)
GROOVE_MID = (160, 160, 160)
GROOVE_LIGHT = (252, 252, 252)
RAIL = (192, 192, 192)
TICK = (150, 150, 150)
RED = (206, 44, 32)
DARK = (44, 46, 50)          # header and about panel
DARK_EDGE = (24, 25, 27)
ON_DARK = (232, 232, 230)
ON_DARK_DIM = (150, 152, 156)

# Knob geometry (pixels, centre of a 31 x 31 image at 15.5, 15.5).
KNOB_BODY_R = 11.5
KNOB_TICK_R = (13.2, 15.4)
KNOB_SWEEP = 135.0            # degrees either side of straight up

# Views, as (left, top, right, bottom); right and bottom are exclusive.
SLIDERS = {  # name: (rect, iMinPos, iMaxPos, handle width)
    "min":     ((30, 110, 254, 116), 31, 209, 9),
    "max":     ((54, 125, 254, 132), 56, 230, 9),
    "cutoff":  ((44, 116, 228, 125), 43, 214, 13),
    "dvol":    ((44, 30, 228, 50), 43, 214, 13),
    "drel":    ((44, 57, 228, 77), 43, 214, 13),
    "lfofreq": ((44, 84, 228, 104), 43, 214, 13),
    "reso":    ((44, 138, 228, 158), 43, 214, 13),
}
KNOBS = {
    "lfotype": (273, 62), "filter": (273, 116),
    "red": (409, 62), "redamt": (466, 62),
    "eqfreq": (409, 116), "eqamt": (466, 116),
    "interpol": (540, 62), "mix": (540, 116),
}
BUTTONS = {"red": (390, 50), "eq": (390, 104), "int": (526, 50)}
DISPLAYS = [  # rectangle, panel grey beneath it
    ((96, 23, 140, 30), 244), ((96, 50, 140, 57), 242), ((96, 77, 140, 84), 240),
    ((96, 104, 140, 111), 239), ((96, 131, 140, 138), 239),
]
DISPLAY_BACK_X = 90           # displays draw the panel from here, 6 px further left
ABOUT_HOT = (256, 1, 620, 45)

PANEL_SIZE = (620, 177)
LEFT_FRAME = (6, 4, 255, 163)
HEADER = (258, 4, 615, 42)
COLUMNS = [(258, 46, 381, 163), (386, 46, 517, 163), (522, 46, 615, 163)]
DIVIDER_Y = 100

# Each step's caption beside its knob, by the record's name for the step;
# the steps and their order are the record's.
CAPTIONS = {"Sine": "SINE", "Triangle": "TRI", "Saw": "SAW", "Rev-Saw": "RSAW", "Square": "SQR",
            "Resonator": "RESO", "Fuse": "FUSE", "Ladder": "LADDER"}


def captions(names):
    missing = [n for n in names if n not in CAPTIONS]
    if missing:
        raise SystemExit("draw_bitmaps: no caption for %s" % ", ".join(missing))
    return [CAPTIONS[n] for n in names]


WAVES = captions(record.WAVEFORMS)
FILTER_TYPES = captions(record.FILTER_TYPES)


def font(bold, size):
    name = "LiberationSans-Bold.ttf" if bold else "LiberationSans-Regular.ttf"
    return ImageFont.truetype(FONT_DIR + name, size * SCALE)


def set_scale(scale):
    global SCALE, TITLE_FONT, SMALL_FONT
    SCALE = scale
    TITLE_FONT = font(True, 8)
    SMALL_FONT = font(True, 7)


set_scale(1)


class Pen:
    """ImageDraw in panel pixels: at SCALE 1 the calls go through as they
    are; at a higher scale each panel pixel becomes a SCALE x SCALE block of
    the shape, and text is set in the larger font."""

    def __init__(self, img):
        self.d = ImageDraw.Draw(img)

    @staticmethod
    def block(x0, y0, x1, y1):
        """The picture pixels of the panel pixels x0..x1, y0..y1 (inclusive)."""
        x0, x1 = sorted((x0, x1))
        y0, y1 = sorted((y0, y1))
        return (round(x0 * SCALE), round(y0 * SCALE), round((x1 + 1) * SCALE) - 1, round((y1 + 1) * SCALE) - 1)

    def line(self, xy, fill, width=None):
        if SCALE == 1:
            self.d.line(xy, fill=fill, **({"width": width} if width else {}))
        elif len(xy) == 4 and not isinstance(xy[0], tuple) and (xy[0] == xy[2] or xy[1] == xy[3]):
            self.d.rectangle(self.block(*xy), fill=fill)
        else:  # a polyline through the centres of panel pixels
            half = (SCALE - 1) / 2
            self.d.line([(x * SCALE + half, y * SCALE + half) for x, y in xy], fill=fill,
                        width=(width or 1) * SCALE, joint="curve")

    def rectangle(self, box, fill=None, outline=None):
        if SCALE == 1:
            self.d.rectangle(box, fill=fill, outline=outline)
            return
        x0, y0, x1, y1 = box
        if fill is not None:
            self.d.rectangle(self.block(x0, y0, x1, y1), fill=fill)
        if outline is not None:
            for edge in ((x0, y0, x1, y0), (x0, y1, x1, y1), (x0, y0, x0, y1), (x1, y0, x1, y1)):
                self.d.rectangle(self.block(*edge), fill=outline)

    def point(self, points, fill):
        if SCALE == 1:
            self.d.point(points, fill=fill)
            return
        for x, y in points:
            self.d.rectangle(self.block(x, y, x, y), fill=fill)

    def text(self, xy, s, font, fill, anchor):
        self.d.text((xy[0] * SCALE, xy[1] * SCALE), s, font=font, fill=fill, anchor=anchor)


# ---------------------------------------------------------------- output

def bmp_bytes(img):
    """24-bit BI_RGB BMP: BITMAPINFOHEADER, bottom-up rows of BGR, 4-byte padding."""
    w, h = img.size
    raw = img.convert("RGB").tobytes()
    row_len = w * 3
    pad = b"\0" * ((4 - row_len % 4) % 4)
    rows = []
    for y in range(h - 1, -1, -1):
        row = bytearray(raw[y * row_len:(y + 1) * row_len])
        row[0::3], row[2::3] = row[2::3], row[0::3]
        rows.append(bytes(row) + pad)
    pixels = b"".join(rows)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    info_header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels),
                              2835, 2835, 0, 0)
    return file_header + info_header + pixels


# ---------------------------------------------------------------- helpers

def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def grey(v):
    return (v, v, v)


def vertical_gradient(size, top, bottom):
    w, h = size
    img = Image.new("RGB", size)
    d = ImageDraw.Draw(img)
    for y in range(h):
        d.line((0, y, w, y), fill=mix(top, bottom, y / max(1, h - 1)))
    return img


def text_width(s, f, tracking):
    """In picture pixels."""
    return sum(round(f.getlength(c)) for c in s) + tracking * SCALE * (len(s) - 1)


def draw_text(d, x, baseline, s, f, fill, tracking=1, align="left"):
    """Letter-spaced caps; x is the left edge, the centre or the right edge."""
    w = text_width(s, f, tracking)
    x = round(x * SCALE)
    if align == "center":
        x -= w // 2
    elif align == "right":
        x -= w
    for c in s:
        d.d.text((x, baseline * SCALE), c, font=f, fill=fill, anchor="ls")
        x += round(f.getlength(c)) + tracking * SCALE
    return w


class Supersampled:
    """An anti-aliased drawing: colour on a known backdrop plus a coverage mask."""

    def __init__(self, size, backdrop):
        self.size = (size[0] * SCALE, size[1] * SCALE)
        big = (self.size[0] * SS, self.size[1] * SS)
        self.rgb = Image.new("RGB", big, backdrop)
        self.mask = Image.new("L", big, 0)
        self.d = ImageDraw.Draw(self.rgb)
        self.m = ImageDraw.Draw(self.mask)

    @staticmethod
    def box(x0, y0, x1, y1):
        k = SS * SCALE
        return (round(x0 * k), round(y0 * k), round(x1 * k) - 1, round(y1 * k) - 1)

    def ellipse(self, cx, cy, r, fill, cover=True):
        b = self.box(cx - r, cy - r, cx + r, cy + r)
        self.d.ellipse(b, fill=fill)
        if cover:
            self.m.ellipse(b, fill=255)

    def ellipse_gradient(self, cx, cy, r, top, bottom):
        b = self.box(cx - r, cy - r, cx + r, cy + r)
        shape = Image.new("L", self.rgb.size, 0)
        ImageDraw.Draw(shape).ellipse(b, fill=255)
        grad = vertical_gradient((self.rgb.size[0], b[3] - b[1] + 1), top, bottom)
        full = Image.new("RGB", self.rgb.size)
        full.paste(grad, (0, b[1]))
        self.rgb.paste(full, (0, 0), shape)
        self.m.ellipse(b, fill=255)

    def rounded(self, x0, y0, x1, y1, radius, fill=None, outline=None, cover=True):
        b = self.box(x0, y0, x1, y1)
        k = SS * SCALE
        self.d.rounded_rectangle(b, radius * k, fill=fill, outline=outline,
                                 width=k if outline else 0)
        if cover:
            self.m.rounded_rectangle(b, radius * k, fill=255)

    def rounded_gradient(self, x0, y0, x1, y1, radius, top, bottom):
        b = self.box(x0, y0, x1, y1)
        shape = Image.new("L", self.rgb.size, 0)
        ImageDraw.Draw(shape).rounded_rectangle(b, radius * SS * SCALE, fill=255)
        grad = vertical_gradient((b[2] - b[0] + 1, b[3] - b[1] + 1), top, bottom)
        full = Image.new("RGB", self.rgb.size)
        full.paste(grad, (b[0], b[1]))
        self.rgb.paste(full, (0, 0), shape)
        self.m.rounded_rectangle(b, radius * SS * SCALE, fill=255)

    def polygon(self, points, fill, cover=True):
        pts = [(round(x * SS * SCALE), round(y * SS * SCALE)) for x, y in points]
        self.d.polygon(pts, fill=fill)
        if cover:
            self.m.polygon(pts, fill=255)

    def line(self, points, fill, width, cover=True):
        k = SS * SCALE
        pts = [(round(x * k), round(y * k)) for x, y in points]
        self.d.line(pts, fill=fill, width=round(width * k), joint="curve")
        r = width * k / 2
        for x, y in (pts[0], pts[-1]):  # round caps
            self.d.ellipse((x - r, y - r, x + r, y + r), fill=fill)
        if cover:
            self.m.line(pts, fill=255, width=round(width * k), joint="curve")
            for x, y in (pts[0], pts[-1]):
                self.m.ellipse((x - r, y - r, x + r, y + r), fill=255)

    def layer(self):
        """RGBA at final size: colour blended over the backdrop, alpha = coverage."""
        rgb = self.rgb.reduce(SS)
        alpha = self.mask.reduce(SS)
        out = rgb.convert("RGBA")
        out.putalpha(alpha)
        return out

    def keyed(self):
        """Opaque image with pure white wherever nothing was drawn."""
        rgb = self.rgb.reduce(SS)
        alpha = self.mask.reduce(SS)
        out = Image.new("RGB", self.size, WHITE)
        px, pa, po = rgb.load(), alpha.load(), out.load()
        for y in range(self.size[1]):
            for x in range(self.size[0]):
                if pa[x, y] > 0:
                    po[x, y] = tuple(min(254, c) for c in px[x, y])
        return out


def over(base, layer, xy):
    """Composite an RGBA layer onto an opaque RGB image at xy."""
    region = base.crop((xy[0], xy[1], xy[0] + layer.size[0], xy[1] + layer.size[1]))
    region = Image.alpha_composite(region.convert("RGBA"), layer).convert("RGB")
    base.paste(region, xy)


# ---------------------------------------------------------------- panel greys

# The value displays sit on flat greys; the frame fill darkens gently
# downwards and is flat on the rows of each display.
GREY_STOPS = [(0, 246), (23, 244), (30, 244), (50, 242), (57, 242), (77, 240),
              (84, 240), (104, 239), (138, 239), (163, 237)]


def panel_grey(y):
    for (y0, g0), (y1, g1) in zip(GREY_STOPS, GREY_STOPS[1:]):
        if y0 <= y <= y1:
            if y1 == y0:
                return g0
            return int(math.floor(g0 + (g1 - g0) * (y - y0) / (y1 - y0) + 0.5))
    return GREY_STOPS[-1][1]


KNOB_BACKDROP = grey(240)     # the knob rows' fill, used for anti-aliased edges
# A control with no effect for now (its switch is off) is drawn dimmed: its
# colours moved this far towards the fill beneath; a knob's a little less,
# so its pointer still reads.
DIM = 0.6
KNOB_DIM = 0.42


# ---------------------------------------------------------------- knobs

def knob_angles_continuous(n):
    return [-KNOB_SWEEP + 2 * KNOB_SWEEP * i / (n - 1) for i in range(n)]


def angle_to(centre, point):
    """Clockwise degrees from straight up, from centre towards point."""
    dx, dy = point[0] - centre[0], point[1] - centre[1]
    return math.degrees(math.atan2(dx, -dy))


def knob_image(angle, dimmed=False):
    """A dimmed knob is the same knob faded towards the panel, its shadow
    shallower and its pointer still the lightest part."""
    fade = (lambda c: mix(c, KNOB_BACKDROP, KNOB_DIM)) if dimmed else (lambda c: c)
    s = Supersampled((31, 31), KNOB_BACKDROP)
    c = 15.5
    shadow = 0.12 if dimmed else 0.22
    s.ellipse(c, c + 1.0, KNOB_BODY_R + 0.6, mix(KNOB_BACKDROP, (0, 0, 0), shadow))
    s.ellipse(c, c, KNOB_BODY_R, fade((30, 31, 34)))                                    # rim
    s.ellipse_gradient(c, c, KNOB_BODY_R - 1.0, fade((104, 106, 112)), fade((40, 41, 45)))
    s.ellipse_gradient(c, c, KNOB_BODY_R - 3.0, fade((60, 62, 67)), fade((84, 86, 92)))  # cap
    a = math.radians(angle)
    ux, uy = math.sin(a), -math.cos(a)
    s.line([(c + ux * 3.2, c + uy * 3.2), (c + ux * (KNOB_BODY_R - 1.6), c + uy * (KNOB_BODY_R - 1.6))],
           (244, 244, 241) if dimmed else (240, 240, 236), 2.0)
    return s.keyed()


def knob_strip(angles, dimmed=False):
    strip = Image.new("RGB", (31 * SCALE, 31 * SCALE * len(angles)), WHITE)
    for i, a in enumerate(angles):
        strip.paste(knob_image(a, dimmed), (0, 31 * SCALE * i))
    return strip


def knob_centre(name):
    x, y = KNOBS[name]
    return (x + 15.5, y + 15.5)


LABEL_X = 309


# Labels beside the stepped knobs: (text, left x, baseline), spaced evenly
# about the knob's centre; the pointer aims at the middle of each label's
# left end.
def stepped_labels(knob, texts, spacing):
    cy = knob_centre(knob)[1]
    middle = (len(texts) - 1) / 2
    return [(t, LABEL_X, int(cy + (k - middle) * spacing + 3)) for k, t in enumerate(texts)]


def wave_labels():
    return stepped_labels("lfotype", WAVES, 8)


def filter_labels():
    return stepped_labels("filter", FILTER_TYPES, 14)


def label_aim(label):
    _, x, baseline = label
    return (x - 1.5, baseline - 2.5)


def stepped_angles(knob, labels):
    return [angle_to(knob_centre(knob), label_aim(l)) for l in labels]


# ---------------------------------------------------------------- slider handles

HANDLE_BACKDROP = grey(241)


def fader_handle(height, visible):
    """13 px wide cap with a red index line in column 6; rows >= visible stay clear."""
    s = Supersampled((13, height), HANDLE_BACKDROP)
    h = visible
    s.rounded(0, 0, 13, h, 2.0, fill=(58, 59, 62))
    s.rounded_gradient(1, 1, 12, h - 1, 1.5, (246, 246, 244), (196, 197, 200))
    if h >= 14:  # grip ridges above and below the middle
        for y in (h / 2 - 5, h / 2 + 4):
            s.d.rectangle(s.box(2.5, y, 10.5, y + 1), fill=(176, 177, 180))
            s.d.rectangle(s.box(2.5, y + 1, 10.5, y + 2), fill=(250, 250, 248))
    s.d.rectangle(s.box(6, 1.5, 7, h - 1.5), fill=RED)
    return s.keyed()


def marker(height, pointing_down, first_row, rows):
    """9 px wide triangle spanning `rows` rows from `first_row`; the rest stays clear."""
    s = Supersampled((9, height), HANDLE_BACKDROP)
    top, bottom = first_row, first_row + rows - 1.0 / SS  # PIL fills the closing edge
    if pointing_down:
        pts = [(0, top), (9, top), (4.5, bottom)]
    else:
        pts = [(4.5, top), (9, bottom), (0, bottom)]
    s.polygon(pts, (50, 51, 54))
    inner = [(x + (4.5 - x) * 0.32, y + ((top + bottom) / 2 - y) * 0.32) for x, y in pts]
    s.polygon(inner, RED)
    return s.keyed()


# ---------------------------------------------------------------- on/off

def onoff_strip():
    img = Image.new("RGB", (8 * SCALE, 14 * SCALE))
    for half, (face, light) in enumerate([((92, 50, 46), (116, 72, 68)),
                                          ((228, 46, 32), (254, 150, 128))]):
        y0 = 7 * half
        d = Pen(img)
        d.rectangle((0, y0, 7, y0 + 6), fill=(58, 56, 56))
        d.rectangle((1, y0 + 1, 6, y0 + 5), fill=face)
        d.line((2, y0 + 2, 4, y0 + 2), fill=light)
    return img


# ---------------------------------------------------------------- panel

def panel_size(img):
    """An image's size in panel pixels."""
    return (img.size[0] // SCALE, img.size[1] // SCALE)


def frame_fill(img, rect, radius=3):
    x0, y0, x1, y1 = rect
    s = Supersampled(panel_size(img), BACKDROP)
    s.rounded(x0, y0, x1, y1, radius, fill=FRAME_EDGE)
    layer = s.layer()
    img.paste(Image.alpha_composite(img.convert("RGBA"), layer).convert("RGB"))
    fill = Image.new("RGB", img.size)
    fd = ImageDraw.Draw(fill)
    for y in range(img.size[1]):
        fd.line((0, y, img.size[0], y), fill=grey(panel_grey(y // SCALE)))
    inner = Image.new("L", (img.size[0] * SS, img.size[1] * SS), 0)
    ImageDraw.Draw(inner).rounded_rectangle(
        Supersampled.box(x0 + 1, y0 + 1, x1 - 1, y1 - 1), (radius - 1) * SS * SCALE, fill=255)
    img.paste(fill, (0, 0), inner.reduce(SS))
    d = Pen(img)
    d.line((x0 + radius, y0 + 1, x1 - radius - 1, y0 + 1), fill=FRAME_LIGHT)


def groove(d, x0, x1, yc, thick):
    """A recessed track: shadow on top, light lip below."""
    top = yc - thick // 2
    d.rectangle((x0, top, x1 - 1, top + thick - 1), fill=GROOVE_MID)
    d.line((x0, top, x1 - 1, top), fill=GROOVE_DARK)
    d.line((x0, top + thick, x1 - 1, top + thick), fill=GROOVE_LIGHT)
    d.point([(x0, top + thick - 1), (x1 - 1, top + thick - 1)], fill=GROOVE_DARK)


def handle_centre_x(name, v):
    rect, lo, hi, w = SLIDERS[name]
    left = max(lo, rect[0] + int(math.floor(v * (hi - lo))))
    return left + w // 2


def slider_track(d, name, ticks=True):
    rect = SLIDERS[name][0]
    x0, x1 = handle_centre_x(name, 0) - 4, handle_centre_x(name, 1) + 5
    yc = (rect[1] + rect[3]) // 2
    groove(d, x0, x1, yc, 4)
    if ticks:
        for i in range(11):
            x = handle_centre_x(name, i / 10)
            long = i in (0, 5, 10)
            d.line((x, rect[1] + 2, x, rect[1] + (4 if long else 3)), fill=TICK)
            d.line((x, rect[3] - (5 if long else 4), x, rect[3] - 3), fill=TICK)


def thin_rail(d, name, y):
    x0, x1 = handle_centre_x(name, 0) - 3, handle_centre_x(name, 1) + 4
    d.line((x0, y, x1 - 1, y), fill=RAIL)
    d.line((x0, y + 1, x1 - 1, y + 1), fill=GROOVE_LIGHT)


def knob_scale(img, name, angles, long_ticks=(), tick=TICK):
    cx, cy = knob_centre(name)
    s = Supersampled(panel_size(img), BACKDROP)
    for i, a in enumerate(angles):
        r0, r1 = KNOB_TICK_R
        if i in long_ticks:
            r0 -= 0.6
            r1 += 0.8
        u = (math.sin(math.radians(a)), -math.cos(math.radians(a)))
        s.line([(cx + u[0] * r0, cy + u[1] * r0), (cx + u[0] * r1, cy + u[1] * r1)],
               tick, 1.0)
    over(img, s.layer(), (0, 0))


def waveform_points(kind, x0, y0):
    """One LFO cycle in a 13 x 5 pixel box, as a pixel polyline."""
    lo, mid, hi = y0 + 4, y0 + 2, y0
    if kind == "SAW":
        return [(x0, lo), (x0 + 12, hi), (x0 + 12, lo)]
    if kind == "RSAW":
        return [(x0, lo), (x0, hi), (x0 + 12, lo)]
    if kind == "SQR":
        return [(x0, lo), (x0, hi), (x0 + 6, hi), (x0 + 6, lo), (x0 + 12, lo), (x0 + 12, hi)]
    if kind == "TRI":
        return [(x0, mid), (x0 + 3, hi), (x0 + 9, lo), (x0 + 12, mid)]
    if kind == "SINE":
        return [(x0 + t, y0 + 2 - round(2 * math.sin(math.pi * t / 6))) for t in range(13)]
    raise SystemExit("draw_bitmaps: no icon for the waveform %s" % kind)


def draw_wave_icons(img):
    d = Pen(img)
    for text, _, baseline in wave_labels():
        d.line(waveform_points(text, 344, baseline - 5), fill=SUBLABEL, width=1)


def lowpass_curve(x0, y0, width, px_per_db, floor_db, q):
    """The logo: a resonant low-pass response, 0 dB at y0, over 2.3 decades."""
    pts = []
    for i in range(81):
        f = i / 80
        w = 10 ** (2.3 * f - 1.45)
        db = -10 * math.log10((1 - w * w) ** 2 + (w / q) ** 2)
        pts.append((x0 + width * f, y0 - max(floor_db, db) * px_per_db))
    return pts


def draw_header(img):
    x0, y0, x1, y1 = HEADER
    s = Supersampled(PANEL_SIZE, BACKDROP)
    s.rounded(x0, y0, x1, y1, 3, fill=DARK_EDGE)
    s.rounded_gradient(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 2.5, (62, 64, 69), (36, 37, 41))
    s.line(lowpass_curve(x0 + 12, y0 + 22, 30, 0.55, -18.0, 3.2), RED, 1.6)
    over(img, s.layer(), (0, 0))
    d = Pen(img)
    name_font = font(True, 22)
    d.text((x0 + 50, y0 + 27), "morvel", font=name_font, fill=ON_DARK, anchor="ls")
    wx = x0 + 50 + round(name_font.getlength("morvel")) / SCALE + 10
    draw_text(d, wx, y0 + 27, "RESONANT AUTO-FILTER", SMALL_FONT, ON_DARK_DIM)
    draw_text(d, x1 - 10, y0 + 27, "LARKHOLLOW", TITLE_FONT, ON_DARK_DIM, align="right")


def draw_left_column(img):
    d = Pen(img)
    x = LEFT_FRAME[0] + 7
    draw_text(d, x, 15, "SWEEP", TITLE_FONT, LABEL)
    d.line((x + text_width("SWEEP", TITLE_FONT, 1) / SCALE + 5, 12, LEFT_FRAME[2] - 9, 12),
           fill=FRAME_EDGE)
    titles = ["DETECT VOL", "DETECT REL", "LFO FREQ", "CUTOFF", "RESONANCE"]
    for (rect, _), title in zip(DISPLAYS, titles):
        draw_text(d, x, rect[3], title, TITLE_FONT, LABEL)
    for name in ("dvol", "drel", "lfofreq", "reso"):
        slider_track(d, name)
    slider_track(d, "cutoff", ticks=False)
    thin_rail(d, "min", 112)
    thin_rail(d, "max", 128)


def draw_right_groups(img):
    d = Pen(img)
    for x0, y0, x1, y1 in COLUMNS:
        d.line((x0 + 4, DIVIDER_Y, x1 - 5, DIVIDER_Y), fill=FRAME_EDGE)
        d.line((x0 + 4, DIVIDER_Y + 1, x1 - 5, DIVIDER_Y + 1), fill=FRAME_LIGHT)
    # Titles share the baseline of the on/off buttons' bottom edge and start
    # just right of a button, or at the button inset where there is none.
    up, low = BUTTONS["red"][1] + 7, BUTTONS["eq"][1] + 7
    after = lambda b: BUTTONS[b][0] + 11
    draw_text(d, COLUMNS[0][0] + 4, up, "LFO WAVE", TITLE_FONT, LABEL)
    draw_text(d, COLUMNS[0][0] + 4, low, "FILTER TYPE", TITLE_FONT, LABEL)
    draw_text(d, after("red"), up, "REDUCER", TITLE_FONT, LABEL)
    draw_text(d, after("eq"), low, "EQ", TITLE_FONT, LABEL)
    draw_text(d, after("int"), up, "SMOO", TITLE_FONT, LABEL)
    draw_text(d, BUTTONS["int"][0], low, "MIX", TITLE_FONT, LABEL)
    for labels in (wave_labels(), filter_labels()):
        for text, x, baseline in labels:
            draw_text(d, x, baseline, text, SMALL_FONT, SUBLABEL)
    draw_wave_icons(img)
    knob_scale(img, "lfotype", stepped_angles("lfotype", wave_labels()))
    knob_scale(img, "filter", stepped_angles("filter", filter_labels()))
    ticks = knob_angles_continuous(11)
    for name in ("red", "redamt", "eqfreq", "eqamt", "interpol", "mix"):
        knob_scale(img, name, ticks, long_ticks=(0, 5, 10))
    below_up, below_low = 99, 153
    for name, text in (("red", "RATE"), ("redamt", "AMOUNT")):
        draw_text(d, int(knob_centre(name)[0]), below_up, text, SMALL_FONT, SUBLABEL, align="center")
    for name, text in (("eqfreq", "FREQ"), ("eqamt", "AMOUNT")):
        draw_text(d, int(knob_centre(name)[0]), below_low, text, SMALL_FONT, SUBLABEL, align="center")
    for name, base, lo, hi in (("interpol", below_up, "MIN", "MAX"), ("mix", below_low, "DRY", "WET")):
        cx = knob_centre(name)[0]
        draw_text(d, int(cx - 9), base, lo, SMALL_FONT, SUBLABEL, align="right")
        draw_text(d, int(cx + 10), base, hi, SMALL_FONT, SUBLABEL)


def panel():
    img = Image.new("RGB", (PANEL_SIZE[0] * SCALE, PANEL_SIZE[1] * SCALE), BACKDROP)
    frame_fill(img, LEFT_FRAME)
    for col in COLUMNS:
        frame_fill(img, col)
    draw_header(img)
    draw_left_column(img)
    draw_right_groups(img)
    draw_footer(img, 172)
    assert_layout(img)
    return img


def draw_footer(img, baseline):
    d = Pen(img)
    draw_text(d, 12, baseline, "LARKHOLLOW", SMALL_FONT, (150, 150, 150))
    draw_text(d, 614, baseline, "MORVEL  1.0", SMALL_FONT, (150, 150, 150), align="right")


def assert_layout(img):
    """The displays draw the panel shifted, and the about zone holds the name."""
    for (left, top, right, bottom), level in DISPLAYS:
        spot = img.crop((DISPLAY_BACK_X * SCALE, top * SCALE, right * SCALE, bottom * SCALE))
        assert spot.getcolors() == [(spot.size[0] * spot.size[1], grey(level))], \
            "display at %d,%d is not plain grey %d" % (left, top, level)
    hx0, hy0, hx1, hy1 = HEADER
    ax0, ay0, ax1, ay1 = ABOUT_HOT
    assert ax0 <= hx0 and ay0 <= hy0 and hx1 <= ax1 and hy1 <= ay1, "header outside the about zone"


# ---------------------------------------------------------------- strip

# The LV2 UI's strip below the panel, for the ports beyond the parameters:
# tempo sync on every plug-in, the stereo link on the stereo one. It starts
# on the panel's footer, which it draws again below its own groups, so the
# panel above keeps its pixels. Coordinates are the panel's, continued down.
STRIP_TOP = 164
EXTENDED_SIZE = (620, 219)
TEMPO_FRAME = (6, 167, 453, 206)
STEREO_FRAME = (458, 167, 615, 206)
# The stereo group is a picture of its own, drawn over the strip only for
# the stereo plug-in; this box of it holds the frame and a margin of backdrop.
STEREO_BOX = (456, 165, 617, 208)
STRIP_BUTTONS = {"sync": (13, 172), "link": (465, 172)}
DIVISION_ROW = (13, 184, 447, 200)   # one cell per division, 31 wide
PHASE_KNOB = (574, 171)
PHASE_DISPLAY = (500, 190, 544, 197)  # right-aligned degrees; the sign follows
STRIP_GREY = 237                      # the groups' fill, flat
# The tempo group's part that Sync switches: the Division title, its rule
# and row. Its dimmed picture lies over the strip while Sync is off.
DIVISION_BOX = (12, 170, 448, 201)


def dim(colour):
    return mix(colour, grey(STRIP_GREY), DIM)


def division_cells():
    x0, y0, x1, y1 = DIVISION_ROW
    labels = record.DIVISIONS
    width = (x1 - x0) // len(labels)
    assert width * len(labels) == x1 - x0, "the division row does not split into equal cells"
    return [(label, (x0 + i * width, y0, x0 + (i + 1) * width, y1)) for i, label in enumerate(labels)]


def division_row(img, lit, dimmed=False):
    """Unlit: labels on a recessed row, cells parted by lines; lit: every
    cell as it looks when chosen, dark as the header with a red lamp.
    Dimmed, both fade towards the group's fill, the chosen cell still the
    darkest."""
    tone = dim if dimmed else (lambda c: c)
    d = Pen(img)
    x0, y0, x1, y1 = DIVISION_ROW
    if not lit:
        d.rectangle((x0, y0, x1 - 1, y1 - 1), fill=tone(grey(228)), outline=tone(FRAME_EDGE))
        d.line((x0 + 1, y0 + 1, x1 - 2, y0 + 1), fill=tone(grey(218)))
    for i, (label, (cx0, cy0, cx1, cy1)) in enumerate(division_cells()):
        if lit:
            d.rectangle((cx0, cy0, cx1 - 1, cy1 - 1), fill=tone(DARK), outline=tone(DARK_EDGE))
            d.line((cx0 + 3, cy0 + 2, cx1 - 4, cy0 + 2), fill=tone(RED))
        elif i:
            d.line((cx0, cy0 + 1, cx0, cy1 - 2), fill=tone(FRAME_EDGE))
        draw_text(d, (cx0 + cx1) / 2, cy1 - 4, label, SMALL_FONT, ON_DARK if lit else tone(SUBLABEL),
                  tracking=0, align="center")


def draw_tempo_group(img, division_dimmed=False):
    tone = dim if division_dimmed else (lambda c: c)
    frame_fill(img, TEMPO_FRAME)
    d = Pen(img)
    bx, by = STRIP_BUTTONS["sync"]
    draw_text(d, bx + 11, by + 7, "SYNC", TITLE_FONT, LABEL)
    title_x = bx + 11 + text_width("SYNC", TITLE_FONT, 1) / SCALE + 14
    draw_text(d, title_x, by + 7, "DIVISION", TITLE_FONT, tone(LABEL))
    line_x = title_x + text_width("DIVISION", TITLE_FONT, 1) / SCALE + 5
    d.line((line_x, by + 4, TEMPO_FRAME[2] - 9, by + 4), fill=tone(FRAME_EDGE))
    division_row(img, lit=False, dimmed=division_dimmed)


def draw_stereo_group(img, phase_dimmed=False):
    tone = dim if phase_dimmed else (lambda c: c)
    frame_fill(img, STEREO_FRAME)
    d = Pen(img)
    bx, by = STRIP_BUTTONS["link"]
    draw_text(d, bx + 11, by + 7, "LINK", TITLE_FONT, LABEL)
    left, top, right, bottom = PHASE_DISPLAY
    draw_text(d, bx, bottom, "PHASE", TITLE_FONT, tone(LABEL))
    d.text((right, bottom), "\u00b0", font=font(False, 9), fill=tone(PHASE_TEXT), anchor="ls")
    KNOBS["phase"] = PHASE_KNOB
    knob_scale(img, "phase", knob_angles_continuous(5), long_ticks=(0, 2, 4), tick=tone(TICK))


# The phase display's digits, as the editor sets them (dimmed with Phase).
PHASE_TEXT = (95, 95, 95)


def extended_panel(stereo, dimmed=False):
    """dimmed: Division and Phase drawn as while Sync and Link are off."""
    img = Image.new("RGB", (EXTENDED_SIZE[0] * SCALE, EXTENDED_SIZE[1] * SCALE), BACKDROP)
    img.paste(panel(), (0, 0))
    Pen(img).rectangle((0, STRIP_TOP, EXTENDED_SIZE[0] - 1, EXTENDED_SIZE[1] - 1), fill=BACKDROP)
    draw_tempo_group(img, dimmed)
    if stereo:
        draw_stereo_group(img, dimmed)
    draw_footer(img, EXTENDED_SIZE[1] - 5)
    assert_strip_layout(img, stereo)
    return img


def assert_strip_layout(img, stereo):
    """The strip starts below every group of the panel, and the phase
    display, drawn as flat grey, sits on flat grey."""
    assert all(y1 < STRIP_TOP for _, _, _, y1 in [LEFT_FRAME] + COLUMNS), "a group reaches into the strip"
    if stereo:
        left, top, right, bottom = PHASE_DISPLAY
        spot = img.crop((left * SCALE, top * SCALE, right * SCALE, bottom * SCALE))
        assert spot.getcolors() == [(spot.size[0] * spot.size[1], grey(STRIP_GREY))], "phase display not on grey"


def crop(img, box):
    return img.crop(tuple(v * SCALE for v in box))


def assert_dimmed_within(mono, mono_dimmed):
    """Dimming Division changes nothing of the tempo group outside its box."""
    x0, y0, x1, y1 = (v * SCALE for v in DIVISION_BOX)
    a, b = mono.load(), mono_dimmed.load()
    for y in range(STRIP_TOP * SCALE, mono.size[1]):
        for x in range(mono.size[0]):
            if not (x0 <= x < x1 and y0 <= y < y1):
                assert a[x, y] == b[x, y], "dimming Division changed %d,%d outside its box" % (x, y)


def lit_cells(dimmed):
    img = Image.new("RGB", (EXTENDED_SIZE[0] * SCALE, EXTENDED_SIZE[1] * SCALE), BACKDROP)
    division_row(img, lit=True, dimmed=dimmed)
    return crop(img, DIVISION_ROW)


def strip_bitmaps():
    mono, stereo = extended_panel(False), extended_panel(True)
    mono_dimmed, stereo_dimmed = extended_panel(False, True), extended_panel(True, True)
    assert_dimmed_within(mono, mono_dimmed)
    return {
        500: crop(mono, (0, STRIP_TOP) + EXTENDED_SIZE),
        501: crop(stereo, STEREO_BOX),
        502: lit_cells(False),
        # What Sync off and Link off show: Division's part of the tempo group,
        # its lit cells and the stereo group with Phase dimmed, and the knob.
        503: crop(mono_dimmed, DIVISION_BOX),
        504: lit_cells(True),
        505: crop(stereo_dimmed, STEREO_BOX),
        506: knob_strip(knob_angles_continuous(140), dimmed=True),
    }


# ---------------------------------------------------------------- about

def about_panel():
    w, h = 318, 113
    img = vertical_gradient((w * SCALE, h * SCALE), (58, 60, 65), (30, 31, 35))
    d = Pen(img)
    d.rectangle((0, 0, w - 1, h - 1), outline=DARK_EDGE)
    d.line((1, 1, w - 2, 1), fill=(84, 86, 92))
    s = Supersampled((w, h), (50, 52, 56))
    s.line(lowpass_curve(16, 44, 70, 1.1, -16.0, 4.0), RED, 2.0)
    over(img, s.layer(), (0, 0))
    d.text((100, 46), "morvel", font=font(True, 34), fill=ON_DARK, anchor="ls")
    draw_text(d, 102, 60, "RESONANT AUTO-FILTER", TITLE_FONT, ON_DARK_DIM)
    d.line((16, 72, w - 17, 72), fill=(80, 82, 88))
    small = font(False, 10)
    d.text((16, 88), "LFO-swept low-pass with level trigger, reducer, notch EQ",
           font=small, fill=(200, 200, 198), anchor="ls")
    d.text((16, 101), "and smoothing.  VST 2 effect, version 1.", font=small,
           fill=(200, 200, 198), anchor="ls")
    draw_text(d, w - 16, 101, "LARKHOLLOW", TITLE_FONT, ON_DARK, align="right")
    return img


# ---------------------------------------------------------------- all

def bitmaps():
    fader = fader_handle(20, 20)
    return {
        118: panel(),
        119: fader, 120: fader, 121: fader, 123: fader,
        # Shown through a 9-row slider: only the top nine rows are drawn.
        122: fader_handle(16, 9),
        # Rows shared with a neighbouring view or outside the slider stay clear.
        124: marker(7, True, 1, 5),
        125: marker(8, False, 0, 6),
        126: onoff_strip(),
        128: knob_strip(knob_angles_continuous(140)),
        130: knob_strip(stepped_angles("lfotype", wave_labels())),
        131: knob_strip(stepped_angles("filter", filter_labels())),
        132: about_panel(),
        **strip_bitmaps(),
    }


def main(argv):
    out = argv[1] if len(argv) > 1 else DEFAULT_OUT
    os.makedirs(out, exist_ok=True)
    for scale in (1, 2):
        set_scale(scale)
        for bid, img in sorted(bitmaps().items()):
            name = "%d.bmp" % (bid + SCALED_ID_OFFSET * (scale - 1))
            with open(os.path.join(out, name), "wb") as f:
                f.write(bmp_bytes(img))


if __name__ == "__main__":
    main(sys.argv)
