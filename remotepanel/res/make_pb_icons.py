#!/usr/bin/env python3
"""Draws the OK and Cancel icons of the phone-book dialogs (our own simple artwork).

Run from this folder: python3 make_pb_icons.py. Writes pb_ok.ico and pb_cancel.ico.
"""
from make_images import write_ico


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
