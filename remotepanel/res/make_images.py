#!/usr/bin/env python3
"""Draws the panel's icons and bitmaps (our own simple artwork).

Run from this folder: python3 make_images.py. Writes panel.ico, exit.ico,
help.ico, tabs.bmp and about.bmp.
"""
import struct


def bmp_info(w, h, bpp, colors=0):
    return struct.pack('<IiiHHIIiiII', 40, w, h, 1, bpp, 0, 0, 2835, 2835, colors, 0)


def write_ico(path, size, pixel):
    """pixel(x, y) -> (r, g, b, a), y from the top."""
    rows = []
    mask_rows = []
    mask_stride = ((size + 31) // 32) * 4
    for y in reversed(range(size)):
        row = b''
        mask = bytearray(mask_stride)
        for x in range(size):
            r, g, b, a = pixel(x, y)
            row += bytes((b, g, r, a))
            if a == 0:
                mask[x // 8] |= 0x80 >> (x % 8)
        rows.append(row)
        mask_rows.append(bytes(mask))
    image = bmp_info(size, size * 2, 32) + b''.join(rows) + b''.join(mask_rows)
    header = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(image), 6 + 16)
    with open(path, 'wb') as f:
        f.write(header + entry + image)


def write_bmp24(path, w, h, pixel):
    stride = (w * 3 + 3) & ~3
    data = bytearray()
    for y in reversed(range(h)):
        row = bytearray()
        for x in range(w):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(stride - len(row))
        data += row
    info = bmp_info(w, h, 24)
    head = struct.pack('<2sIHHI', b'BM', 14 + len(info) + len(data), 0, 0, 14 + len(info))
    with open(path, 'wb') as f:
        f.write(head + info + data)


def write_bmp4(path, w, h, palette, index):
    stride = ((w * 4 + 31) // 32) * 4
    data = bytearray()
    for y in reversed(range(h)):
        row = bytearray(stride)
        for x in range(w):
            v = index(x, y) & 15
            row[x // 2] |= v << 4 if x % 2 == 0 else v
        data += row
    pal = b''.join(bytes((b, g, r, 0)) for r, g, b in palette) + bytes(4 * (16 - len(palette)))
    info = bmp_info(w, h, 4, 16)
    off = 14 + len(info) + len(pal)
    head = struct.pack('<2sIHHI', b'BM', off + len(data), 0, 0, off)
    with open(path, 'wb') as f:
        f.write(head + info + pal + data)


def panel_icon(x, y):
    # A machine: grey body, dark paper slot, green lamp.
    if 4 <= x < 28 and 10 <= y < 26:
        if 8 <= x < 24 and 12 <= y < 14:
            return (40, 40, 40, 255)
        if 22 <= x < 25 and 20 <= y < 23:
            return (0, 200, 0, 255)
        return (190, 190, 200, 255)
    if 8 <= x < 24 and 4 <= y < 10:
        return (255, 255, 255, 255)
    return (0, 0, 0, 0)


def exit_icon(x, y):
    # A red cross.
    if abs(x - y) <= 1 or abs(x - (15 - y)) <= 1:
        if 2 <= x <= 13 and 2 <= y <= 13:
            return (200, 0, 0, 255)
    return (0, 0, 0, 0)


def help_icon(x, y):
    # A blue disc with a white bar.
    dx, dy = x - 7.5, y - 7.5
    if dx * dx + dy * dy <= 49:
        if 7 <= x <= 8 and (4 <= y <= 9 or 11 <= y <= 12):
            return (255, 255, 255, 255)
        return (0, 64, 192, 255)
    return (0, 0, 0, 0)


TAB_COLORS = [(200, 0, 0), (0, 150, 0), (200, 150, 0), (0, 150, 150), (128, 0, 128)]


def tabs(x, y):
    # Five 20-pixel images on blue (the transparent colour): a square each.
    i = x // 20
    lx = x % 20
    if 4 <= lx < 16 and 2 <= y < 14:
        return TAB_COLORS[i]
    return (0, 0, 255)


ABOUT_PALETTE = [(255, 255, 255), (230, 236, 245), (200, 214, 235), (40, 70, 140)]


def about(x, y):
    if y < 60:
        return 3 if (x + y) % 23 == 0 else 2
    if y >= 280:
        return 3
    return 1 if (x // 30 + y // 30) % 2 == 0 else 0


if __name__ == '__main__':
    write_ico('panel.ico', 32, panel_icon)
    write_ico('exit.ico', 16, exit_icon)
    write_ico('help.ico', 16, help_icon)
    write_bmp24('tabs.bmp', 100, 16, tabs)
    write_bmp4('about.bmp', 540, 290, ABOUT_PALETTE, about)
