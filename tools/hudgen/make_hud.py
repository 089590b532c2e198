#!/usr/bin/env python3
"""The race HUD's pictures: the round-clock plate, the armour, shield and flux
gauges (one picture per fill step), the four countdown lamps and the
scoreboard's panel.

Usage: make_hud.py <run-dir>   (writes into <run-dir>/InterfaceTextures)

Everything is drawn from arithmetic alone, so the same pictures come out on
every machine. Gauge picture 1 is a full gauge and the last an empty one.
"""
import math
import os
import struct
import sys
import zlib


def write_png(path, width, height, pixels):
    """pixels: (r, g, b, a) tuples, rows top first."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixels[y * width + x])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def clamp8(v):
    return max(0, min(255, int(round(v))))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [(0.0, 0.0, 0.0, 0.0)] * (w * h)

    def blend(self, x, y, rgba):
        """Source-over of a colour whose alpha is 0..1."""
        if not (0 <= x < self.w and 0 <= y < self.h):
            return
        r, g, b, a = rgba
        if a <= 0:
            return
        dr, dg, db, da = self.px[y * self.w + x]
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        mixc = lambda s, d: (s * a + d * da * (1 - a)) / oa
        self.px[y * self.w + x] = (mixc(r, dr), mixc(g, dg), mixc(b, db), oa)

    def rounded_rect(self, x0, y0, x1, y1, radius, fill, border=None, border_width=1.5):
        """A rounded rectangle with soft (anti-aliased) edges and an optional rim."""
        for y in range(max(0, int(y0) - 1), min(self.h, int(y1) + 2)):
            for x in range(max(0, int(x0) - 1), min(self.w, int(x1) + 2)):
                cx = min(max(x + 0.5, x0 + radius), x1 - radius)
                cy = min(max(y + 0.5, y0 + radius), y1 - radius)
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) - radius  # < 0 inside
                cover = min(1.0, max(0.0, 0.5 - d))
                if cover <= 0:
                    continue
                colour = fill
                if border is not None:
                    rim = min(1.0, max(0.0, d + border_width + 0.5))
                    colour = mix(fill, border, rim)
                self.blend(x, y, colour[:3] + (colour[3] * cover,))

    def disc(self, cx, cy, radius, inner, outer, glow=0.0, glow_colour=None):
        """A lamp: a shaded disc, optionally with a halo around it."""
        reach = radius + glow
        for y in range(max(0, int(cy - reach) - 1), min(self.h, int(cy + reach) + 2)):
            for x in range(max(0, int(cx - reach) - 1), min(self.w, int(cx + reach) + 2)):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if glow > 0 and d > radius - 1:
                    t = max(0.0, 1.0 - (d - radius) / glow)
                    self.blend(x, y, glow_colour[:3] + (glow_colour[3] * t * t,))
                cover = min(1.0, max(0.0, radius - d + 0.5))
                if cover > 0:
                    # Lit from the top left: a bright spot fading to the rim.
                    hx, hy = cx - radius * 0.35, cy - radius * 0.35
                    t = min(1.0, math.hypot(x + 0.5 - hx, y + 0.5 - hy) / (radius * 1.5))
                    c = mix(inner, outer, t)
                    self.blend(x, y, c[:3] + (c[3] * cover,))

    def pixels(self):
        return [(clamp8(r), clamp8(g), clamp8(b), clamp8(a * 255)) for r, g, b, a in self.px]


# A small upright block font for the gauge labels (5 x 7 cells).
GLYPHS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
}


def label(canvas, text, x, y, scale, colour):
    for ch in text:
        rows = GLYPHS[ch]
        for gy, row in enumerate(rows):
            for gx, bit in enumerate(row):
                if bit == "1":
                    for sy in range(scale):
                        for sx in range(scale):
                            canvas.blend(x + gx * scale + sx, y + gy * scale + sy, colour)
        x += 6 * scale


# ------------------------------------------------------------------ gauges --

GAUGE_W, GAUGE_H = 256, 32
LABEL_W = 86


def gauge(name, segments, lit, low, high):
    """One fill step of a gauge: `lit` of `segments` blocks glowing, coloured
    from `low` (nearly empty) to `high` (full) along the bar."""
    c = Canvas(GAUGE_W, GAUGE_H)
    c.rounded_rect(0.5, 0.5, GAUGE_W - 0.5, GAUGE_H - 0.5, 8, (10, 14, 24, 0.78), (110, 140, 170, 0.9))
    label(c, name, 8, 9, 2, high[:3] + (0.95,))
    x0, x1 = LABEL_W, GAUGE_W - 7
    gap = 2.0
    width = (x1 - x0 - gap * (segments - 1)) / segments
    for i in range(segments):
        sx = x0 + i * (width + gap)
        t = i / max(1, segments - 1)
        base = mix(low, high, t)
        if i < lit:
            c.rounded_rect(sx - 1, 4, sx + width + 1, GAUGE_H - 4, 3, base[:3] + (0.35,))
            c.rounded_rect(sx, 6, sx + width, GAUGE_H - 6, 2, base[:3] + (1.0,),
                           mix(base, (255, 255, 255, 1.0), 0.55))
        else:
            c.rounded_rect(sx, 6, sx + width, GAUGE_H - 6, 2, (40, 46, 56, 0.85), (70, 78, 92, 0.9))
    return c


def make_gauges(out):
    # Armour: red when nearly gone, green when whole. 13 pictures, 12 blocks.
    for k in range(1, 14):
        c = gauge("ARMOUR", 12, 13 - k, (230, 40, 30, 1.0), (60, 230, 90, 1.0))
        write_png(os.path.join(out, "h%d.png" % k), GAUGE_W, GAUGE_H, c.pixels())
    # Shield: deep to bright blue.
    for k in range(1, 14):
        c = gauge("SHIELD", 12, 13 - k, (40, 70, 200, 1.0), (90, 210, 255, 1.0))
        write_png(os.path.join(out, "s%d.png" % k), GAUGE_W, GAUGE_H, c.pixels())
    # Flux: 11 pictures, 10 blocks, amber to white-hot yellow.
    for k in range(1, 12):
        c = gauge("FLUX", 10, 11 - k, (230, 110, 20, 1.0), (255, 235, 90, 1.0))
        write_png(os.path.join(out, "%02d.png" % k), GAUGE_W, GAUGE_H, c.pixels())


# ------------------------------------------------------ clock, lamps, panel --

def make_timer(out):
    w, h = 128, 64
    c = Canvas(w, h)
    c.rounded_rect(0.5, 0.5, w - 0.5, h - 0.5, 14, (8, 12, 22, 0.82), (90, 200, 255, 1.0), 2.5)
    c.rounded_rect(6, 6, w - 6, h - 6, 10, (20, 30, 48, 0.6), (40, 80, 120, 0.8), 1.0)
    write_png(os.path.join(out, "timer.png"), w, h, c.pixels())


def make_lights(out):
    w, h = 256, 64
    red = ((255, 190, 170, 1.0), (200, 20, 10, 1.0), (255, 40, 20, 0.55))
    green = ((200, 255, 200, 1.0), (20, 190, 50, 1.0), (40, 255, 80, 0.6))
    dark = ((70, 60, 60, 1.0), (25, 20, 22, 1.0))
    for k in range(4):
        c = Canvas(w, h)
        c.rounded_rect(8.5, 6.5, w - 8.5, h - 6.5, 14, (12, 12, 16, 0.9), (120, 120, 130, 1.0), 2.0)
        for lamp in range(4):
            cx = 42 + lamp * 57
            if k == 3:
                c.disc(cx, h / 2, 19, green[0], green[1], 9, green[2])
            elif lamp <= k:
                c.disc(cx, h / 2, 19, red[0], red[1], 9, red[2])
            else:
                c.disc(cx, h / 2, 19, dark[0], dark[1])
        write_png(os.path.join(out, "light%d.png" % k), w, h, c.pixels())


def make_board(out):
    # About the shape it is drawn in (0.85 x 0.52 of a 4:3 screen), so the
    # rounded corners stay round.
    w, h = 512, 256
    c = Canvas(w, h)
    # Clear of the edges: the quad shows the picture from 1 % inside them.
    m = 8
    c.rounded_rect(m, m, w - m, h - m, 18, (6, 10, 20, 0.78), (90, 200, 255, 0.95), 3.0)
    # The header band the column titles sit on.
    c.rounded_rect(m + 6, m + 5, w - m - 6, 36, 10, (30, 60, 100, 0.7))
    write_png(os.path.join(out, "BK.png"), w, h, c.pixels())


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: make_hud.py <run-dir>\n")
        return 2
    out = os.path.join(sys.argv[1], "InterfaceTextures")
    make_gauges(out)
    make_timer(out)
    make_lights(out)
    make_board(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
