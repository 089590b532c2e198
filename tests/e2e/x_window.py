#!/usr/bin/env python3
"""A game window's pixels read straight from its X server.

A screenshot program started for each look costs a loaded machine a second
or more a picture; one connection kept open reads a window in a few
hundredths of a second, which is what a script needs that must act on what
it sees before the game moves on.
"""
import contextlib
import ctypes
import io
import os
import sys

sys.dont_write_bytecode = True  # nothing of the run left in the source tree
import deathmatch_screens as screens  # noqa: E402


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class Window:
    """A window's pixels read from the X server, on one connection."""
    ZPIXMAP = 2
    ALL_PLANES = ctypes.c_ulong(-1).value

    def __init__(self, wid):
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
        x11.XGetImage.restype = ctypes.POINTER(XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        # A failed request is answered by a null image, not by the end of
        # the process (Xlib's own handler exits).
        self.handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        x11.XSetErrorHandler(self.handler)
        self.x11 = x11
        self.display = x11.XOpenDisplay(None)
        if not self.display:
            raise SystemExit("no X display %s" % os.environ.get("DISPLAY"))
        self.wid = wid
        root, x, y, border, depth = (ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int(), ctypes.c_uint(),
                                     ctypes.c_uint())
        w, h = ctypes.c_uint(), ctypes.c_uint()
        if not x11.XGetGeometry(self.display, wid, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                                ctypes.byref(w), ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth)):
            raise SystemExit("no window %d" % wid)
        self.w, self.h = w.value, h.value

    def grab(self):
        """The window's pixels as a Shot, or None when the server refused."""
        image = self.x11.XGetImage(self.display, self.wid, 0, 0, self.w, self.h, self.ALL_PLANES, self.ZPIXMAP)
        if not image:
            return None
        try:
            im = image.contents
            if im.bits_per_pixel != 32 or im.byte_order != 0 or im.red_mask != 0xFF0000 or im.blue_mask != 0xFF:
                raise SystemExit("unexpected pixel format: %d bits, masks %x %x %x"
                                 % (im.bits_per_pixel, im.red_mask, im.green_mask, im.blue_mask))
            raw = ctypes.string_at(im.data, im.bytes_per_line * im.height)
        finally:
            self.x11.XDestroyImage(image)
        rows = raw if im.bytes_per_line == 4 * self.w else b"".join(
            raw[y * im.bytes_per_line:y * im.bytes_per_line + 4 * self.w] for y in range(self.h))
        rgb = bytearray(3 * self.w * self.h)
        rgb[0::3] = rows[2::4]
        rgb[1::3] = rows[1::4]
        rgb[2::3] = rows[0::4]
        return screens.Shot.from_pixels(self.w, self.h, bytes(rgb))


def judge(check, shot):
    """A check of deathmatch_screens on a shot: its fault (None when it
    passes) and what it printed."""
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        fault = check(shot)
    return fault, out.getvalue().strip()
