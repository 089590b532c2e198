#!/usr/bin/env python3
"""The picture that fills the screen while a game connects and loads: a
night arena seen from low over its floor, a neon grid running to a glowing
horizon, and two trails of light racing each other towards it.

Usage: make_splash.py <run-dir>   (writes <run-dir>/InterfaceTextures/splash.png)

Drawn from arithmetic alone, so the same picture comes out on every machine.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from pngwrite import write_png  # noqa: E402

SIZE = 512
HORIZON = 0.46  # of the height, from the top


def clamp8(v):
    return max(0, min(255, int(round(v))))


def sky(u, v):
    # Deep blue overhead to violet at the horizon, with a glow band above it.
    t = v / HORIZON
    r = 10 + 70 * t ** 3
    g = 8 + 20 * t ** 2
    b = 40 + 90 * t
    glow = math.exp(-((HORIZON - v) * 22) ** 2)
    r += 180 * glow
    g += 60 * glow
    b += 120 * glow
    # A few fixed stars.
    h = (int(u * 997) * 7919 + int(v * 613) * 104729) % 9973
    if h < 4 and v < HORIZON * 0.8:
        r, g, b = r + 150, g + 150, b + 170
    return r, g, b


def floor(u, v):
    # Perspective of a flat floor: depth grows as the row nears the horizon.
    d = (v - HORIZON) / (1.0 - HORIZON)
    depth = 1.0 / max(d, 1e-3)
    x = (u - 0.5) * depth * 4.0
    z = depth * 4.0
    fade = min(1.0, d * 3.0)
    r, g, b = 6 + 10 * d, 4 + 6 * d, 18 + 20 * d
    # Grid lines, thinner with distance.
    width = 0.04 * depth
    gx = abs(x - round(x)) < width
    gz = abs(z - round(z)) < width * 1.5
    if gx or gz:
        r, g, b = r + 20 * fade, g + 160 * fade, b + 200 * fade
    # Haze near the horizon.
    haze = math.exp(-d * 9.0)
    r += 150 * haze
    g += 50 * haze
    b += 110 * haze
    return r, g, b


def trail_glow(u, v, lane, colour):
    # A trail on the floor along a line from the foreground to the vanishing point.
    if v <= HORIZON:
        return 0.0, colour
    d = (v - HORIZON) / (1.0 - HORIZON)
    centre = 0.5 + lane * d
    dist = abs(u - centre) / (0.004 + 0.03 * d)
    return math.exp(-dist * dist) * min(1.0, d * 4.0), colour


def main():
    run_dir = sys.argv[1] if len(sys.argv) > 1 else "."
    rows = []
    for y in range(SIZE):
        v = (y + 0.5) / SIZE
        row = []
        for x in range(SIZE):
            u = (x + 0.5) / SIZE
            r, g, b = sky(u, v) if v < HORIZON else floor(u, v)
            for lane, colour in ((-0.22, (255, 120, 40)), (0.3, (60, 200, 255))):
                a, c = trail_glow(u, v, lane, colour)
                r += c[0] * a
                g += c[1] * a
                b += c[2] * a
            row.append((clamp8(r), clamp8(g), clamp8(b)))
        rows.append(row)
    pixels = [(px[0], px[1], px[2], 255) for row in rows for px in row]
    write_png(os.path.join(run_dir, "InterfaceTextures", "splash.png"), SIZE, SIZE, pixels)


if __name__ == "__main__":
    main()
