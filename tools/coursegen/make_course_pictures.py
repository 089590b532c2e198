#!/usr/bin/env python3
"""Draws the course pictures the course selection and the round pause show:
a top view of each arena, drawn from its level file (outer wall, blocks,
start places) in the colours of the arena itself, which the arena looks file
gives the arena's models too. Deterministic.
Usage: make_course_pictures.py <run folder>"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from pngwrite import write_png  # noqa: E402

DATA = os.path.join(HERE, "..", "..", "assets", "Data")
LOOKS = os.path.join(HERE, "..", "levelgen", "arena_looks.txt")
SIZE = 256
MARGIN = 14

# Picture name and level, as the menus pick the picture for each course.
COURSES = [
    ("Level3.png", "world_space"),
    ("Level2.png", "euclidean_space"),
    ("Level4.png", "affine_space"),
    ("Level1.png", "brindlemoor"),
]


def read_looks(path):
    """The colours of every arena in the looks file, by level: its floor, the
    lines on the floor and its walls' glow, as 0-255 channels."""
    looks, block = {}, None
    with open(path) as f:
        for number, line in enumerate(f, 1):
            words = line.split("//")[0].split()
            if not words:
                continue
            if words[0] == "<ARENA>":
                block = {}
            elif words[0] == "</ARENA>":
                if block is None or "LEVEL" not in block:
                    sys.exit("%s line %d: a block without its LEVEL" % (path, number))
                looks[block["LEVEL"][0]] = block
                block = None
            elif block is not None and len(words) >= 3 and words[1] == "=":
                block[words[0]] = words[2:]
            else:
                sys.exit("%s line %d: not an entry of a block" % (path, number))

    def colour(level, key):
        values = looks.get(level, {}).get(key, [])
        if len(values) != 3:
            sys.exit("%s: %s has no colour %s" % (path, level, key))
        return tuple(max(0.0, min(1.0, float(v))) * 255 for v in values)

    return {level: (colour(level, "FLOOR"), colour(level, "FLOOR_LINE"), colour(level, "WALL")) for level in looks}


def read_level(path):
    points, edges, spawns = [], [], []
    with open(path) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            if words[0] == "<POINT>":
                points.append((float(words[3]), float(words[5])))
            elif words[0] == "<EDGE>":
                edges.append((int(words[3]), int(words[4]), int(words[5])))
            elif words[0] == "<SPAWN>":
                spawns.append((float(words[3]), float(words[5])))
    return points, edges, spawns


def loops(edges):
    """The closed outlines, each a list of point indices, with its wall flag."""
    out, current, start = [], [], None
    for a, b, flag in edges:
        if not current:
            start = a
            current = [a]
        current.append(b)
        if b == start:
            out.append((current[:-1], flag))
            current = []
    return out


def spans(poly, y):
    """x ranges inside the polygon on row y (even-odd rule)."""
    xs = []
    n = len(poly)
    for i in range(n):
        (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % n]
        if (y0 <= y < y1) or (y1 <= y < y0):
            xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
    xs.sort()
    return [(xs[i], xs[i + 1]) for i in range(0, len(xs) - 1, 2)]


def fill(buf, poly, colour, alpha=1.0):
    for y in range(SIZE):
        for a, b in spans(poly, y + 0.5):
            for x in range(max(0, int(math.ceil(a - 0.5))), min(SIZE, int(math.floor(b - 0.5)) + 1)):
                buf[y][x] = mix(buf[y][x], colour, alpha)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def glow_line(buf, p, q, colour, core, radius):
    (x0, y0), (x1, y1) = p, q
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy or 1e-9
    for y in range(max(0, int(min(y0, y1) - radius)), min(SIZE, int(max(y0, y1) + radius) + 1)):
        for x in range(max(0, int(min(x0, x1) - radius)), min(SIZE, int(max(x0, x1) + radius) + 1)):
            px, py = x + 0.5, y + 0.5
            t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / length2))
            d = math.hypot(px - (x0 + t * dx), py - (y0 + t * dy))
            if d <= core:
                buf[y][x] = mix(colour, (255, 255, 255), 0.35)
            elif d < radius:
                buf[y][x] = mix(buf[y][x], colour, 0.8 * (1.0 - (d - core) / (radius - core)) ** 2)


def draw(name, level, looks, out):
    if level not in looks:
        sys.exit("%s: no look for %s" % (LOOKS, level))
    floor, line, neon = looks[level]
    # The blocks' lids are of the walls' own stuff, lit at half their glow.
    block = tuple(v * 0.5 for v in neon)
    points, edges, spawns = read_level(os.path.join(DATA, level + ".txt"))
    xs = [p[0] for p in points]
    zs = [p[1] for p in points]
    cx, cz = (min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2
    scale = (SIZE - 2 * MARGIN) / max(max(xs) - min(xs), max(zs) - min(zs))

    def to_px(p):
        # Seen from above with north (+z) at the top.
        return (SIZE / 2 + (p[0] - cx) * scale, SIZE / 2 - (p[1] - cz) * scale)

    # The night outside the arena, with a few fixed stars.
    buf = [[(4, 4, 12) for _ in range(SIZE)] for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            if ((x * 73856093) ^ (y * 19349663)) % 353 == 0:
                buf[y][x] = (150, 150, 190)
    outlines = [([to_px(points[i]) for i in idx], flag) for idx, flag in loops(edges)]
    for poly, flag in outlines:
        if flag:
            fill(buf, poly, floor)
    # A floor grid every 20 arena units, inside the outer wall only.
    step = 20 * scale
    for poly, flag in outlines:
        if not flag:
            continue
        for y in range(SIZE):
            for a, b in spans(poly, y + 0.5):
                for x in range(max(0, int(a)), min(SIZE, int(b) + 1)):
                    on_grid = (abs(((x - SIZE / 2) / step) % 1.0 - 0.5) > 0.47 or
                               abs(((y - SIZE / 2) / step) % 1.0 - 0.5) > 0.47)
                    if on_grid:
                        buf[y][x] = mix(buf[y][x], line, 0.35)
    for poly, flag in outlines:
        if not flag:
            fill(buf, poly, block)
    for poly, flag in outlines:
        for i in range(len(poly)):
            glow_line(buf, poly[i], poly[(i + 1) % len(poly)], neon, 1.2 if flag else 0.8, 6.0 if flag else 3.5)
    # Start places: small white-hot dots.
    for s in spawns:
        sx, sy = to_px(s)
        for y in range(int(sy) - 4, int(sy) + 5):
            for x in range(int(sx) - 4, int(sx) + 5):
                if 0 <= x < SIZE and 0 <= y < SIZE:
                    d = math.hypot(x + 0.5 - sx, y + 0.5 - sy)
                    if d < 4:
                        buf[y][x] = mix(buf[y][x], (255, 255, 230), max(0.0, 1.0 - d / 4) ** 0.7)
    # A thin frame, so the picture reads as a screen of its own.
    pixels = []
    for y in range(SIZE):
        for x in range(SIZE):
            c = buf[y][x]
            if min(x, y, SIZE - 1 - x, SIZE - 1 - y) < 2:
                c = mix(neon, (255, 255, 255), 0.2)
            pixels.append(tuple(max(0, min(255, int(round(v)))) for v in c) + (255,))
    write_png(os.path.join(out, name), SIZE, SIZE, pixels)


def main():
    out = os.path.join(sys.argv[1], "MenuTextures")
    os.makedirs(out, exist_ok=True)
    looks = read_looks(LOOKS)
    for name, level in COURSES:
        draw(name, level, looks, out)


if __name__ == "__main__":
    main()
