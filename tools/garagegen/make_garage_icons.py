#!/usr/bin/env python3
"""The garage's pictures: the panels' faces, the statistics bar and pip, and
an icon for every part a vehicle is fitted with.

Usage: make_garage_icons.py <run-dir>   (writes into <run-dir>/MenuTextures)

Chassis icons are a hull seen from above, one hue per chassis; shield,
engine, flux drive and neon icons are one emblem per kind with one to three
rings for the slot class. Each icon comes lit (owned), dimmed (not owned) and,
for a chassis, framed (selected). Drawn from arithmetic alone.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from pngwrite import write_png  # noqa: E402

ICON = 64


def clamp8(v):
    return max(0, min(255, int(round(v))))


def hue_rgb(h):
    h = (h % 1.0) * 6
    i = int(h)
    f = h - i
    q, t = 1 - f, f
    return [(1, t, 0), (q, 1, 0), (0, 1, t), (0, q, 1), (t, 0, 1), (1, 0, q)][i % 6]


def panel(w, h, edge, fill, alpha=220):
    px = []
    for y in range(h):
        for x in range(w):
            d = min(x, y, w - 1 - x, h - 1 - y)
            c = edge if d < 2 else fill
            shade = 1.0 - 0.35 * y / h
            px.append((clamp8(c[0] * shade), clamp8(c[1] * shade), clamp8(c[2] * shade), alpha))
    return px


def outer_frame(w, h, edge, border=6):
    """A panel's rim with a clear middle: the panels inside show undimmed."""
    px = []
    for y in range(h):
        for x in range(w):
            d = min(x, y, w - 1 - x, h - 1 - y)
            if d < 2:
                px.append(edge + (255,))
            elif d < border:
                px.append((14, 22, 48, 230))
            else:
                px.append((0, 0, 0, 0))
    return px


def hull(colour, dim, frame):
    px = []
    for y in range(ICON):
        for x in range(ICON):
            u = (x + 0.5) / ICON - 0.5
            v = (y + 0.5) / ICON - 0.5
            # A wedge: narrow nose at the top, wide tail at the bottom.
            half = 0.12 + 0.22 * (v + 0.5)
            inside = abs(u) < half and abs(v) < 0.4
            cockpit = u * u + (v + 0.05) ** 2 < 0.01
            edge = min(x, y, ICON - 1 - x, ICON - 1 - y) < 3
            if frame and edge:
                px.append((255, 255, 125, 255))
            elif cockpit and inside:
                px.append((clamp8(200 * dim), clamp8(240 * dim), 255 if dim > 0.5 else 120, 255))
            elif inside:
                light = 0.6 + 0.4 * (1 - abs(u) / half)
                px.append(tuple(clamp8(255 * c * light * dim) for c in colour) + (255,))
            else:
                px.append((0, 0, 0, 0))
    return px


EMBLEMS = {
    # kind: (colour, shape)
    "shield": ((90, 170, 255), "disc"),
    "engine": ((255, 150, 60), "gear"),
    "flux": ((190, 110, 255), "bolt"),
    "neon": ((80, 255, 170), "line"),
}


def emblem(kind, rings, dim):
    colour, shape = EMBLEMS[kind]
    px = []
    for y in range(ICON):
        for x in range(ICON):
            u = (x + 0.5) / ICON - 0.5
            v = (y + 0.5) / ICON - 0.5
            r = math.hypot(u, v)
            a = math.atan2(v, u)
            if shape == "disc":
                core = r < 0.2
            elif shape == "gear":
                core = r < 0.17 + 0.04 * (math.cos(8 * a) > 0)
            elif shape == "bolt":
                core = abs(u + 0.3 * v - 0.08 * (1 if v > 0 else -1)) < 0.06 and abs(v) < 0.26
            else:
                core = abs(v - 0.12 * math.sin(u * 14)) < 0.05 and abs(u) < 0.3
            ring = any(abs(r - (0.3 + 0.06 * k)) < 0.015 for k in range(rings))
            if core or ring:
                glow = 1.0 if core else 0.8
                px.append(tuple(clamp8(c * glow * dim) for c in colour) + (255,))
            else:
                px.append((0, 0, 0, 0))
    return px


def main():
    out = os.path.join(sys.argv[1], "MenuTextures")
    os.makedirs(out, exist_ok=True)

    def put(name, w, h, px):
        write_png(os.path.join(out, name), w, h, px)

    for i in range(11):
        colour = hue_rgb(i / 11.0)
        put("garage_chassis%d.png" % i, ICON, ICON, hull(colour, 1.0, False))
        put("garage_chassis%db.png" % i, ICON, ICON, hull(colour, 0.35, False))
        put("garage_chassis%dh.png" % i, ICON, ICON, hull(colour, 1.0, True))
    for kind in EMBLEMS:
        for rings in (1, 2, 3):
            put("garage_%s%d.png" % (kind, rings), ICON, ICON, emblem(kind, rings, 1.0))
            put("garage_%s%db.png" % (kind, rings), ICON, ICON, emblem(kind, rings, 0.35))
    put("trans.png", 4, 4, [(0, 0, 0, 0)] * 16)
    put("garage_panel.png", 128, 128, panel(128, 128, (120, 190, 250), (14, 22, 48)))
    put("garage_slot.png", 64, 64, panel(64, 64, (171, 216, 252), (24, 36, 70), 200))
    put("garage_button.png", 128, 32, panel(128, 32, (171, 216, 252), (30, 60, 110)))
    put("garage_box.png", 128, 16, panel(128, 16, (60, 90, 140), (10, 16, 34), 180))
    put("garage_bar.png", 64, 8, [(clamp8(80 + 170 * x / 63), clamp8(220 - 60 * x / 63), 255, 255)
                                  for _ in range(8) for x in range(64)])
    put("garage_frame.png", 256, 256, outer_frame(256, 256, (120, 190, 250)))
    # The selected choice: a light wash with a lit rim that keeps its text readable.
    put("garage_highlight.png", 128, 16, panel(128, 16, (255, 255, 125), (90, 140, 220), 90))
    put("garage_pip.png", 16, 16, [((255, 255, 125, 255) if math.hypot(x - 7.5, y - 7.5) < 6.5 else (0, 0, 0, 0))
                                   for y in range(16) for x in range(16)])


if __name__ == "__main__":
    main()
