#!/usr/bin/env python3
"""Draws the menu pictures: button faces, panels, the main menu backdrop,
banners and the small widget parts. Deterministic: the same pictures every
build. Usage: make_menu_textures.py <run folder>"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from pngwrite import write_png  # noqa: E402


def write_pixels(path, w, h, pixel):
    """pixel(x, y) -> (r, g, b, a), each 0..255 (clamped)."""
    write_png(path, w, h, [tuple(clamp(c) for c in pixel(x, y)) for y in range(h) for x in range(w)])


def clamp(v):
    return max(0, min(255, int(round(v))))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def edge_distance(x, y, w, h):
    return min(x, y, w - 1 - x, h - 1 - y)


def button(fill_top, fill_bottom, neon):
    def pixel(x, y, w=128, h=32):
        d = edge_distance(x, y, w, h)
        base = mix(fill_top, fill_bottom, y / (h - 1))
        # A bright neon rim with a glow that fades inwards.
        if d < 2:
            return neon + (255,)
        glow = math.exp(-(d - 2) / 2.5) * 0.7
        # A faint sheen across the upper half.
        sheen = 0.18 if y < h * 0.45 else 0.0
        c = mix(base, neon, glow)
        c = mix(c, (255, 255, 255), sheen)
        return c + (235,)
    return pixel


def panel(x, y, w=128, h=128):
    d = edge_distance(x, y, w, h)
    base = mix((14, 18, 40), (6, 8, 20), y / (h - 1))
    grid = 0.12 if (x % 16 == 0 or y % 16 == 0) else 0.0
    c = mix(base, (40, 200, 255), grid)
    if d < 2:
        return (60, 220, 255, 255)
    glow = math.exp(-(d - 2) / 4.0) * 0.5
    return mix(c, (60, 220, 255), glow) + (215,)


def backdrop(x, y, w=256, h=256):
    horizon = h * 0.42
    sky = mix((36, 8, 60), (4, 2, 14), min(1.0, y / horizon)) if y < horizon else (4, 3, 12)
    c = sky
    # A sunset glow along the horizon.
    c = mix(c, (255, 60, 140), math.exp(-abs(y - horizon) / 6.0) * 0.8)
    if y > horizon:
        depth = (y - horizon) / (h - horizon)
        # Floor lines get closer together towards the horizon.
        z = 1.0 / max(depth, 1e-3)
        line_z = abs((z * 3.0) % 1.0 - 0.5) < 0.06 * z ** 0.5
        # Lines running to the vanishing point in the middle.
        u = (x - w / 2) / max(depth * w, 1e-3)
        line_u = abs((u * 6.0) % 1.0 - 0.5) > 0.46
        if line_z or line_u:
            c = mix(c, (0, 230, 255), 0.85 * min(1.0, depth * 2.0 + 0.2))
    # Stars in the sky, placed by a fixed hash.
    elif ((x * 73856093) ^ (y * 19349663)) % 401 == 0:
        c = (200, 200, 255)
    return c + (255,)


def banner(x, y, w=256, h=32):
    t = abs(y - (h - 1) / 2) / ((h - 1) / 2)
    c = mix((255, 120, 30), (90, 10, 60), t)
    if y < 2 or y > h - 3:
        c = (255, 230, 120)
    a = 230 * (1.0 - 0.6 * t)
    return c + (a,)


def row_highlight(x, y, w=128, h=16):
    """The chosen line of a list: a see-through amber glow, so the line's
    text still reads through it, between two thin bright edges."""
    if y == 0 or y == h - 1:
        return (255, 190, 80, 200)
    t = abs(y - (h - 1) / 2) / ((h - 1) / 2)
    return mix((255, 140, 40), (120, 30, 60), t) + (90 - 40 * t,)


def main():
    out = os.path.join(sys.argv[1], "MenuTextures")
    os.makedirs(out, exist_ok=True)
    write_pixels(os.path.join(out, "Button.png"), 128, 32,
              button((24, 40, 86), (8, 14, 36), (40, 200, 255)))
    write_pixels(os.path.join(out, "ButtonH.png"), 128, 32,
              button((120, 50, 20), (60, 10, 40), (255, 170, 40)))
    write_pixels(os.path.join(out, "Panel.png"), 128, 128, panel)
    write_pixels(os.path.join(out, "Backdrop.png"), 256, 256, backdrop)
    write_pixels(os.path.join(out, "Banner.png"), 256, 32, banner)
    write_pixels(os.path.join(out, "Clear.png"), 8, 8, lambda x, y: (0, 0, 0, 0))
    write_pixels(os.path.join(out, "RowH.png"), 128, 16, row_highlight)


if __name__ == "__main__":
    main()
