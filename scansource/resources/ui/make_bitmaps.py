#!/usr/bin/env python3
"""Draws the scan window's bitmaps, cursors and icon and writes them next to
this script. Everything is drawn from simple shapes; run it again after a
change and commit the files it writes."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

KEY = (0, 128, 128)  # shows the window's background through (masked out)
BLACK, WHITE = (0, 0, 0), (255, 255, 255)
FACE, SHADOW, LIGHT, DARK = (192, 192, 192), (128, 128, 128), (223, 223, 223), (64, 64, 64)
TOOLEDGE = (198, 189, 189)
RED, GREEN, BLUE = (230, 40, 40), (40, 180, 60), (50, 80, 230)


class Canvas:
    def __init__(self, w, h, fill=KEY):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x]

    def rect(self, x0, y0, x1, y1, c):  # inclusive corners, filled
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        self.hline(x0, x1, y0, c)
        self.hline(x0, x1, y1, c)
        self.vline(x0, y0, y1, c)
        self.vline(x1, y0, y1, c)

    def hline(self, x0, x1, y, c):
        for x in range(min(x0, x1), max(x0, x1) + 1):
            self.set(x, y, c)

    def vline(self, x, y0, y1, c):
        for y in range(min(y0, y1), max(y0, y1) + 1):
            self.set(x, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def disc(self, cx, cy, r, c, ring=None):
        for y in range(self.h):
            for x in range(self.w):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                if d <= r:
                    self.set(x, y, ring if ring and d > r - 1.2 else c)

    def raised(self, x0, y0, x1, y1):
        self.hline(x0, x1, y0, WHITE)
        self.vline(x0, y0, y1, WHITE)
        self.hline(x0, x1, y1, BLACK)
        self.vline(x1, y0, y1, BLACK)
        self.hline(x0 + 1, x1 - 1, y1 - 1, SHADOW)
        self.vline(x1 - 1, y0 + 1, y1 - 1, SHADOW)

    def sunken(self, x0, y0, x1, y1):
        self.hline(x0, x1, y0, SHADOW)
        self.vline(x0, y0, y1, SHADOW)
        self.hline(x0, x1, y1, WHITE)
        self.vline(x1, y0, y1, WHITE)
        self.hline(x0 + 1, x1 - 1, y0 + 1, DARK)
        self.vline(x0 + 1, y0 + 1, y1 - 1, DARK)

    def transformed(self, fn):
        out = Canvas(self.w, self.h)
        for y in range(self.h):
            for x in range(self.w):
                sx, sy = fn(x, y)
                out.px[y][x] = self.px[sy][sx]
        return out

    def greyed(self):
        out = Canvas(self.w, self.h)
        for y in range(self.h):
            for x in range(self.w):
                c = self.px[y][x]
                if c == KEY:
                    out.px[y][x] = c
                else:
                    v = (c[0] * 3 + c[1] * 6 + c[2]) // 10
                    v = 128 + v // 3
                    out.px[y][x] = (v, v, v)
        return out


def bmp24(c):
    stride = (c.w * 3 + 3) & ~3
    rows = b""
    for y in range(c.h - 1, -1, -1):
        row = b"".join(struct.pack("BBB", p[2], p[1], p[0]) for p in c.px[y])
        rows += row + b"\0" * (stride - len(row))
    info = struct.pack("<IiiHHIIiiII", 40, c.w, c.h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + len(rows), 0, 0, 14 + len(info)) + info + rows


def bmp1(bits, w, h):
    stride = ((w + 31) // 32) * 4
    rows = b""
    for y in range(h - 1, -1, -1):
        row = bytearray(stride)
        for x in range(w):
            if bits[y][x]:
                row[x >> 3] |= 0x80 >> (x & 7)
        rows += bytes(row)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 1, 0, len(rows), 2835, 2835, 2, 2)
    pal = struct.pack("<BBBBBBBB", 0, 0, 0, 0, 255, 255, 255, 0)
    off = 14 + len(info) + len(pal)
    return b"BM" + struct.pack("<IHHI", off + len(rows), 0, 0, off) + info + pal + rows


def icon_or_cursor(c, hotspot=None):
    """A 32 by 32 image in an .ico or .cur file: 24-bit colour, KEY transparent."""
    w, h = c.w, c.h
    xor = b""
    for y in range(h - 1, -1, -1):
        xor += b"".join(struct.pack("BBB", *(reversed(BLACK if p == KEY else p))) for p in c.px[y])
    stride = ((w + 31) // 32) * 4
    mask = b""
    for y in range(h - 1, -1, -1):
        row = bytearray(stride)
        for x in range(w):
            if c.px[y][x] == KEY:
                row[x >> 3] |= 0x80 >> (x & 7)
        mask += bytes(row)
    info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 24, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + xor + mask
    kind = 2 if hotspot else 1
    a, b = hotspot if hotspot else (1, 24)
    head = struct.pack("<HHH", 0, kind, 1)
    entry = struct.pack("<BBBBHHII", w, h, 0, 0, a, b, len(image), 6 + 16)
    return head + entry + image


def save(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# ---- tools (16 by 16 faces, centred in 20 by 20 tools) ----

def frame_tool():
    c = Canvas(16, 16)
    for x in range(2, 14):
        if x % 3 != 1:
            c.set(x, 2, BLACK)
            c.set(x, 13, BLACK)
    for y in range(2, 14):
        if y % 3 != 1:
            c.set(2, y, BLACK)
            c.set(13, y, BLACK)
    for (x, y) in [(1, 1), (12, 1), (1, 12), (12, 12)]:
        c.rect(x, y, x + 2, y + 2, BLUE)
    return c


def magnifier(plus):
    c = Canvas(16, 16)
    c.disc(6, 6, 5, WHITE, ring=BLACK)
    c.hline(4, 8, 6, BLACK)
    if plus:
        c.vline(6, 4, 8, BLACK)
    for i in range(4):
        c.line(9 + i, 10 + i, 10 + i, 10 + i, DARK)
        c.line(10 + i, 11 + i, 11 + i, 10 + i, DARK)
    return c


def picker(tip):
    c = Canvas(16, 16)
    for i in range(8):
        c.line(3 + i, 12 - i, 4 + i, 12 - i, SHADOW)
    c.rect(10, 2, 13, 5, DARK)
    c.line(2, 13, 4, 11, BLACK)
    c.rect(1, 12, 3, 14, tip)
    c.frame(1, 12, 3, 14, BLACK)
    return c


def page_face(levels):
    c = Canvas(16, 16)
    c.rect(1, 1, 14, 14, WHITE)
    c.frame(1, 1, 14, 14, BLACK)
    if levels:
        for x in range(3, 13):
            c.vline(x, 12 - abs(8 - x), 12, SHADOW)
    else:
        c.line(3, 12, 12, 3, BLACK)
    return c


# ---- the letter F in eight orientations and the invert toggle ----

def letter_f():
    c = Canvas(18, 18)
    c.rect(1, 1, 16, 16, WHITE)
    c.frame(1, 1, 16, 16, SHADOW)
    c.rect(5, 4, 7, 13, BLACK)
    c.rect(8, 4, 12, 6, BLACK)
    c.rect(8, 8, 11, 9, BLACK)
    return c


def orientations():
    f = letter_f()
    n = 17
    return [
        f,
        f.transformed(lambda x, y: (y, n - x)),       # 90 degrees
        f.transformed(lambda x, y: (n - x, n - y)),   # 180
        f.transformed(lambda x, y: (n - y, x)),       # 270
        f.transformed(lambda x, y: (n - x, y)),       # mirrored
        f.transformed(lambda x, y: (n - x, y)).transformed(lambda x, y: (y, n - x)),
        f.transformed(lambda x, y: (x, n - y)),       # flipped
        f.transformed(lambda x, y: (n - x, y)).transformed(lambda x, y: (n - y, x)),
    ]


def invert(on):
    c = Canvas(18, 18)
    a, b = (BLACK, WHITE) if on else (WHITE, BLACK)
    c.rect(1, 1, 16, 16, a)
    c.disc(8.5, 8.5, 5, b)
    c.frame(1, 1, 16, 16, SHADOW)
    return c


# ---- radio buttons and check boxes (13 by 13) ----

def check(on, pressed):
    c = Canvas(13, 13)
    c.rect(0, 0, 12, 12, FACE if pressed else WHITE)
    c.sunken(0, 0, 12, 12)
    if on:
        for i, y in enumerate([6, 7, 8, 7, 6, 5, 4]):
            c.vline(3 + i, y, y + 2, BLACK)
    return c


def radio(on, pressed):
    c = Canvas(13, 13)
    c.disc(6, 6, 6.3, SHADOW)
    c.disc(6, 6, 5.1, FACE if pressed else WHITE)
    if on:
        c.disc(6, 6, 2.2, BLACK)
    return c


# ---- push button faces ----

def close_face(pressed):
    c = Canvas(16, 16, FACE)
    (c.sunken if pressed else c.raised)(0, 0, 15, 15)
    d = 1 if pressed else 0
    for i in range(8):
        c.rect(4 + i + d, 4 + i + d, 5 + i + d, 4 + i + d, BLACK)
        c.rect(4 + i + d, 11 - i + d, 5 + i + d, 11 - i + d, BLACK)
    return c


def swatch(colour, pressed):
    c = Canvas(30, 17, FACE)
    (c.sunken if pressed else c.raised)(0, 0, 29, 16)
    d = 1 if pressed else 0
    if colour is None:  # master: a grey ramp
        for x in range(4, 26):
            v = (x - 4) * 255 // 21
            c.vline(x + d, 4 + d, 12 + d, (v, v, v))
    else:
        c.rect(4 + d, 4 + d, 25 + d, 12 + d, colour)
    c.frame(4 + d, 4 + d, 25 + d, 12 + d, BLACK)
    return c


def flip_face(on):
    c = Canvas(11, 18)
    c.rect(0, 0, 10, 17, FACE)
    c.raised(0, 0, 10, 17)
    if on:
        c.rect(3, 4, 7, 13, BLUE)
    c.frame(3, 4, 7, 13, BLACK)
    return c


def globe(pressed):
    c = Canvas(16, 16)
    c.disc(7.5, 7.5, 7, (90, 150, 230) if not pressed else (60, 110, 190), ring=BLACK)
    c.vline(7, 1, 14, WHITE)
    c.hline(1, 14, 7, WHITE)
    c.line(4, 2, 4, 13, WHITE)
    c.line(11, 2, 11, 13, WHITE)
    return c


def ruler_face(pressed):
    c = Canvas(16, 16, FACE)
    (c.sunken if pressed else c.raised)(0, 0, 15, 15)
    c.rect(2, 6, 13, 10, (250, 230, 120))
    c.frame(2, 6, 13, 10, BLACK)
    for x in range(4, 13, 2):
        c.vline(x, 6, 8 if x % 4 else 9, BLACK)
    return c


def arrow(up, pressed, grey=False):
    c = Canvas(17, 11, FACE)
    (c.sunken if pressed else c.raised)(0, 0, 16, 10)
    col = SHADOW if grey else BLACK
    d = 1 if pressed else 0
    for i in range(4):
        y = (3 + i) if up else (7 - i)
        c.hline(8 - i + d, 8 + i + d, y + d, col)
    return c


def blank_face():
    c = Canvas(16, 16, FACE)
    c.raised(0, 0, 15, 15)
    return c


def tool_alike(plus):
    c = Canvas(20, 20, FACE)
    c.frame(0, 0, 19, 19, TOOLEDGE)
    m = magnifier(plus).greyed()
    for y in range(16):
        for x in range(16):
            if m.get(x, y) != KEY:
                c.set(x + 2, y + 2, m.get(x, y))
    return c


def about_picture():
    w, h = 229, 314
    c = Canvas(w, h)
    for y in range(h):
        t = y / (h - 1)
        col = (int(235 - 60 * t), int(240 - 50 * t), int(250 - 20 * t))
        c.hline(0, w - 1, y, col)
    c.frame(0, 0, w - 1, h - 1, SHADOW)
    # a flatbed scanner in plain shapes, its body ending above the version
    # text the About panel centres at 225-247 of the window (180-202 here)
    u = 12
    c.rect(34, 120 - u, 194, 190 - u, (210, 210, 215))
    c.frame(34, 120 - u, 194, 190 - u, DARK)
    c.rect(42, 112 - u, 186, 122 - u, (170, 170, 180))
    c.frame(42, 112 - u, 186, 122 - u, DARK)
    c.rect(46, 134 - u, 182, 170 - u, (120, 170, 220))
    c.frame(46, 134 - u, 182, 170 - u, DARK)
    c.rect(110, 176 - u, 118, 182 - u, (80, 200, 90))
    # the light bar sweeping the glass
    c.rect(90, 135 - u, 95, 169 - u, (250, 250, 200))
    # a sheet of paper coming out
    c.rect(70, 40 - u, 158, 108 - u, WHITE)
    c.frame(70, 40 - u, 158, 108 - u, SHADOW)
    for y in range(52, 100, 8):
        c.hline(80, 148 - (y % 16), y - u, (150, 150, 160))
    c.disc(132, 70 - u, 10, (240, 160, 60))
    # a colour bar
    bars = [RED, (240, 160, 60), (240, 220, 60), GREEN, BLUE, (140, 60, 200)]
    for i, col in enumerate(bars):
        c.rect(34 + i * 27, 220, 34 + i * 27 + 25, 236, col)
    c.frame(33, 219, 195, 237, DARK)
    for x in range(34, 196):
        v = (x - 34) * 255 // 161
        c.vline(x, 244, 256, (v, v, v))
    c.frame(33, 243, 195, 257, DARK)
    return c


# ---- the slider ----

def track():
    c = Canvas(135, 13, FACE)
    c.sunken(0, 4, 134, 8)
    c.hline(2, 132, 6, WHITE)
    return c


def slider_end(dark):
    c = Canvas(14, 14, FACE)
    c.raised(0, 0, 13, 13)
    c.disc(6.5, 6.5, 4, BLACK if dark else WHITE, ring=BLACK)
    return c


def thumb():
    c = Canvas(6, 13, FACE)
    c.raised(0, 0, 5, 12)
    c.vline(2, 3, 9, SHADOW)
    return c


def drop_arrow(enabled):
    c = Canvas(19, 19, FACE)
    c.raised(0, 0, 18, 18)
    col = BLACK if enabled else SHADOW
    for i in range(4):
        c.hline(6 + i, 12 - i, 7 + i, col)
    if not enabled:
        for i in range(4):
            c.set(13 - i, 8 + i, WHITE)
    return c


def readout():
    c = Canvas(50, 18, FACE)
    c.sunken(0, 0, 49, 17)
    c.rect(2, 2, 48, 16, (236, 236, 228))
    return c


# ---- cursors and the icon (32 by 32) ----

def hand_cursor():
    c = Canvas(32, 32)
    shape = [
        "     XX         ",
        "    X..X        ",
        "    X..X        ",
        "    X..X        ",
        "    X..XXX      ",
        "    X..X..XXX   ",
        "    X..X..X..XX ",
        " XX X..X..X..X.X",
        "X..XX........X.X",
        "X...X..........X",
        " X.............X",
        "  X............X",
        "  X...........X ",
        "   X..........X ",
        "    X........X  ",
        "    XXXXXXXXXX  ",
    ]
    for y, row in enumerate(shape):
        for x, ch in enumerate(row):
            if ch != " ":
                c.set(x + 4, y + 2, BLACK if ch == "X" else WHITE)
    return c


def slide_cursor():
    c = Canvas(32, 32)
    for i in range(6):
        c.vline(4 + i, 16 - i, 16 + i, BLACK)
        c.vline(27 - i, 16 - i, 16 + i, BLACK)
    c.rect(4, 15, 27, 17, BLACK)
    c.rect(6, 16, 25, 16, WHITE)
    return c


def app_icon():
    c = Canvas(32, 32)
    c.rect(2, 14, 29, 27, (210, 210, 215))
    c.frame(2, 14, 29, 27, BLACK)
    c.rect(5, 17, 26, 23, (120, 170, 220))
    c.frame(5, 17, 26, 23, BLACK)
    c.rect(8, 3, 23, 13, WHITE)
    c.frame(8, 3, 23, 13, BLACK)
    c.hline(10, 21, 6, SHADOW)
    c.hline(10, 18, 9, SHADOW)
    c.rect(23, 25, 26, 26, GREEN)
    return c


def pattern():
    return [[(x + y) % 2 for x in range(8)] for y in range(8)]


# ---- the main window's background and the about window ----

def background():
    w, h = 545, 412
    c = Canvas(w, h, FACE)
    # the area of the control panels, right of the preview
    c.sunken(275, 8, 528, 374)
    c.rect(277, 10, 526, 372, (200, 200, 204))
    # the strip of the system buttons
    c.hline(4, w - 5, 376, SHADOW)
    c.hline(4, w - 5, 377, WHITE)
    return c


def about_banner():
    w, h = 300, 120
    c = Canvas(w, h)
    for y in range(h):
        t = y / (h - 1)
        c.hline(0, w - 1, y, (int(250 - 40 * t), int(250 - 30 * t), 255))
    c.rect(30, 30, 110, 70, (210, 210, 215))
    c.frame(30, 30, 110, 70, DARK)
    c.rect(36, 36, 104, 58, (120, 170, 220))
    c.frame(36, 36, 104, 58, DARK)
    c.rect(50, 10, 90, 30, WHITE)
    c.frame(50, 10, 90, 30, SHADOW)
    for i, col in enumerate([RED, GREEN, BLUE]):
        c.rect(130 + i * 40, 40, 160 + i * 40, 60, col)
    return c


def tool_cursor(kind):
    """A 32 by 32 cursor: the tool's sign beside a cross of thin lines."""
    c = Canvas(32, 32)
    if kind == "cross":
        c.hline(4, 27, 16, BLACK)
        c.vline(16, 4, 27, BLACK)
        c.set(16, 16, WHITE)
    elif kind == "zoom":
        c.disc(12, 12, 7, WHITE, ring=BLACK)
        c.line(17, 17, 25, 25, BLACK)
        c.line(18, 17, 26, 25, BLACK)
        c.hline(9, 15, 12, BLACK)
        c.vline(12, 9, 15, BLACK)
    elif kind == "move":
        for i in range(4):
            c.hline(16 - i, 16 + i, 4 + i, BLACK)
            c.hline(16 - i, 16 + i, 28 - i, BLACK)
            c.vline(4 + i, 16 - i, 16 + i, BLACK)
            c.vline(28 - i, 16 - i, 16 + i, BLACK)
        c.hline(6, 26, 16, BLACK)
        c.vline(16, 6, 26, BLACK)
    elif kind in ("white", "black"):
        fill = WHITE if kind == "white" else BLACK
        c.line(4, 27, 14, 17, BLACK)
        c.line(5, 27, 15, 17, BLACK)
        c.disc(20, 11, 6, fill, ring=BLACK)
    elif kind == "frame":
        c.hline(4, 27, 16, BLACK)
        c.vline(16, 4, 27, BLACK)
        for x in range(19, 29, 2):
            c.set(x, 19, BLACK)
            c.set(x, 28, BLACK)
        for y in range(19, 29, 2):
            c.set(19, y, BLACK)
            c.set(28, y, BLACK)
    return c


CURSORS = {752: "move", 753: "zoom", 754: "move", 755: "white", 756: "black", 766: "cross", 771: "frame"}
CURSOR_HOTSPOTS = {752: (16, 16), 753: (12, 12), 754: (16, 16), 755: (4, 27), 756: (4, 27), 766: (16, 16), 771: (16, 16)}


def ruler_background(horizontal):
    # the face of a ruler: a plain light strip, lighter along its outer edge
    w, h = (1280, 32) if horizontal else (32, 1280)
    c = Canvas(w, h, LIGHT)
    if horizontal:
        c.hline(0, w - 1, 0, WHITE)
    else:
        c.vline(0, 0, h - 1, WHITE)
    return c


def gamma_pattern(colour):
    # a 16 x 32 checkerboard of the full channel colour and black
    c = Canvas(16, 32, BLACK)
    for y in range(32):
        for x in range(16):
            if (x + y) % 2 == 0:
                c.set(x, y, colour)
    return c


def no_prescan():
    # the picture of a thumbnail without a prescan: a blank page with lines
    c = Canvas(80, 30, FACE)
    c.rect(28, 2, 51, 27, WHITE)
    c.frame(28, 2, 51, 27, SHADOW)
    for y in range(7, 25, 4):
        c.hline(32, 47, y, SHADOW)
    return c


def main():
    faces = {
        1821: frame_tool(), 824: magnifier(True), 1079: magnifier(False),
        811: picker(WHITE), 812: picker(BLACK), 816: page_face(True), 817: page_face(False),
        831: invert(False), 832: invert(True),
        871: check(False, False), 870: check(True, False), 867: check(False, True), 866: check(True, True),
        869: radio(False, False), 868: radio(True, False), 865: radio(False, True), 864: radio(True, True),
        892: close_face(False), 893: close_face(True),
        894: swatch(None, False), 895: swatch(None, True), 896: swatch(RED, False), 897: swatch(RED, True),
        898: swatch(GREEN, False), 899: swatch(GREEN, True), 900: swatch(BLUE, False), 901: swatch(BLUE, True),
        830: blank_face(), 1066: flip_face(False), 1067: flip_face(True),
        1043: globe(False), 1044: globe(True), 1004: about_picture(),
        1045: ruler_face(False), 1046: ruler_face(True),
        1180: arrow(False, False), 1049: arrow(False, True), 1050: arrow(True, False), 1051: arrow(True, True),
        1057: blank_face(), 1073: tool_alike(True), 1072: tool_alike(False),
        1076: swatch(BLUE, False).greyed(), 1075: swatch(RED, False).greyed(), 1074: swatch(GREEN, False).greyed(),
        1077: arrow(False, False, True), 1078: arrow(True, False, True),
        902: track(), 861: slider_end(True), 862: slider_end(False), 863: thumb(),
        881: drop_arrow(True), 981: drop_arrow(False), 905: readout(),
        887: background(), 854: about_banner(),
        903: ruler_background(True), 904: ruler_background(False),
        877: gamma_pattern((255, 0, 0)), 878: gamma_pattern((0, 255, 0)), 879: gamma_pattern((0, 0, 255)),
        880: gamma_pattern(WHITE), 886: no_prescan(),
    }
    for i, face in enumerate(orientations()):
        faces[833 + i] = face
    for ident, canvas in faces.items():
        save("ui_%d.bmp" % ident, bmp24(canvas))
    save("ui_106.bmp", bmp1(pattern(), 8, 8))
    save("ui_750.cur", icon_or_cursor(hand_cursor(), hotspot=(9, 2)))
    save("ui_751.cur", icon_or_cursor(slide_cursor(), hotspot=(16, 16)))
    save("ui_700.ico", icon_or_cursor(app_icon()))
    for ident, kind in CURSORS.items():
        save("ui_%d.cur" % ident, icon_or_cursor(tool_cursor(kind), hotspot=CURSOR_HOTSPOTS[ident]))
    # the resource script that names them
    lines = ["// The scan window's bitmaps, cursors and icon (drawn by make_bitmaps.py).", ""]
    for ident in sorted(list(faces) + [106]):
        lines.append('%d BITMAP "ui/ui_%d.bmp"' % (ident, ident))
    lines += ['750 CURSOR "ui/ui_750.cur"', '751 CURSOR "ui/ui_751.cur"']
    lines += ['%d CURSOR "ui/ui_%d.cur"' % (ident, ident) for ident in sorted(CURSORS)]
    lines += ['700 ICON "ui/ui_700.ico"', ""]
    with open(os.path.join(HERE, "..", "ui_images.rc"), "w") as f:
        f.write("\n".join(lines))


main()
