#!/usr/bin/env python3
"""Draws the OK and Cancel icons of the phone-book dialogs (our own simple artwork).

Run from this folder: python3 make_pb_icons.py. Writes pb_ok.ico and pb_cancel.ico.
"""
import struct


def write_ico(path, size, pixel):
    """pixel(x, y) -> (r, g, b, a), y from the top; a 32-bit icon with its mask."""
    rows, masks = [], []
    stride = ((size + 31) // 32) * 4
    for y in reversed(range(size)):
        row = b''
        mask = bytearray(stride)
        for x in range(size):
            r, g, b, a = pixel(x, y)
            row += bytes((b, g, r, a))
            if a == 0:
                mask[x // 8] |= 0x80 >> (x % 8)
        rows.append(row)
        masks.append(bytes(mask))
    info = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 2835, 2835, 0, 0)
    image = info + b''.join(rows) + b''.join(masks)
    header = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(image), 6 + 16)
    with open(path, 'wb') as f:
        f.write(header + entry + image)


def ok_icon(x, y):
    # A green tick.
    if (3 <= x <= 6 and abs(y - (x + 5)) <= 1) or (6 <= x <= 13 and abs(y - (17 - x)) <= 1):
        return (0, 150, 0, 255)
    return (0, 0, 0, 0)


def cancel_icon(x, y):
    # A dark red circle with a bar.
    d = (x - 7.5) ** 2 + (y - 7.5) ** 2
    if 30 <= d <= 52 or (abs(x - y) <= 1 and d < 52):
        return (170, 0, 0, 255)
    return (0, 0, 0, 0)


write_ico('pb_ok.ico', 16, ok_icon)
write_ico('pb_cancel.ico', 16, cancel_icon)
