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


def tab(fill_top, fill_bottom, neon, rim_alpha):
    """A tab: rim on top and sides only, open at the bottom towards its page."""
    def pixel(x, y, w=128, h=32):
        d = min(x, y, w - 1 - x)
        base = mix(fill_top, fill_bottom, y / (h - 1))
        if d < 2:
            return neon + (rim_alpha,)
        glow = math.exp(-(d - 2) / 3.0) * 0.6
        return mix(base, neon, glow) + (230,)
    return pixel


def stat_pip(x, y, w=32, h=16):
    """One lit segment of a statistics bar."""
    d = edge_distance(x, y, w, h)
    if d < 1:
        return (20, 60, 10, 255)
    core = mix((230, 255, 120), (120, 200, 0), y / (h - 1))
    return mix(core, (255, 255, 255), 0.35 if y < h * 0.35 else 0.0) + (255,)


def level_bar(x, y, w=64, h=16):
    # A lit tube: brightest along its middle, fading to the rims.
    t = abs(y - (h - 1) / 2) / ((h - 1) / 2)
    c = mix((255, 255, 200), (255, 140, 20), t)
    if y < 1 or y > h - 2:
        c = (120, 40, 10)
    return c + (255,)


def highlight(x, y, w=64, h=16):
    # Diagonal neon stripes that tile, so the texture can slide forever.
    stripe = ((x + y) % 16) < 6
    c = (60, 220, 255) if stripe else (20, 60, 120)
    return c + (110 if stripe else 40,)


def caret(x, y, w=8, h=32):
    return (255, 230, 120, 255) if 1 <= x <= 3 else (0, 0, 0, 0)


def frame(x, y, w=128, h=128):
    # A neon rim with a see-through middle, laid over a panel's contents.
    d = edge_distance(x, y, w, h)
    if d < 2:
        return (255, 170, 40, 255)
    glow = math.exp(-(d - 2) / 3.0)
    return (255, 120, 30, int(180 * glow))


def gray_bar(x, y, w=128, h=16):
    """A standings row: brushed grey, lighter along its top edge."""
    t = y / (h - 1)
    c = mix((96, 100, 112), (38, 40, 48), t)
    if y == 0:
        c = (170, 175, 190)
    elif y == h - 1 or x == 0 or x == w - 1:
        c = (20, 22, 28)
    return c + (200,)


def row_highlight(x, y, w=128, h=16):
    """The chosen line of a list: a see-through amber glow, so the line's
    text still reads through it, between two thin bright edges."""
    if y == 0 or y == h - 1:
        return (255, 190, 80, 200)
    t = abs(y - (h - 1) / 2) / ((h - 1) / 2)
    return mix((255, 140, 40), (120, 30, 60), t) + (90 - 40 * t,)


# ---- the menu scene's backdrops, frames and drifting layers ----------------

def menu_backdrop(x, y, w=256, h=256):
    """The backdrop behind every menu: the arena at dusk, darker at the rim."""
    c = backdrop(x, y, w, h)
    dx, dy = (x - w / 2) / (w / 2), (y - h / 2) / (h / 2)
    shade = max(0.35, 1.0 - 0.45 * (dx * dx + dy * dy))
    return tuple(v * shade for v in c[:3]) + (255,)


def pause_veil(x, y, w=64, h=64):
    """Laid over a paused race: a blue-black veil with faint scan lines."""
    line = 0.12 if y % 4 == 0 else 0.0
    return mix((4, 8, 24), (40, 200, 255), line) + (165,)


def tile_noise(x, y, period, seed):
    """Smooth noise that repeats every `period` pixels in both directions."""
    v = 0.0
    for k, (fx, fy) in enumerate(((1, 0), (0, 1), (1, 1), (2, -1), (3, 2))):
        phase = (seed * 1.7 + k * 2.3)
        v += math.sin(2 * math.pi * (fx * x + fy * y) / period + phase) / (k + 1)
    return v


def window_haze(x, y, w=128, h=128):
    """A drifting haze of cyan and violet with a few stars; it tiles, since
    the frames scroll it without end."""
    n = (tile_noise(x, y, w, 1) + 2.3) / 4.6
    c = mix((20, 40, 120), (150, 40, 200), n)
    a = 40 + 70 * n
    if ((x * 92821) ^ (y * 68917)) % 331 == 0:
        c, a = (220, 230, 255), 220
    return c + (a,)


def rising_sparks(x, y, w=64, h=128):
    """Thin sparks in a few columns, behind the credits' lines; it tiles
    upwards, since the credits scroll it without end."""
    column = x % 16
    if column not in (3, 4):
        return (0, 0, 0, 0)
    lane = x // 16
    # Each lane has one spark, at its own height and length.
    head = (lane * 37 + 11) % h
    length = 10 + (lane * 7) % 14
    along = (y - head) % h
    if along >= length:
        return (0, 0, 0, 0)
    fade = 1.0 - along / length
    color = (60, 220, 255) if lane % 2 == 0 else (255, 170, 40)
    return color + (int(200 * fade * (1.0 if column == 3 else 0.6)),)


def frame_mask(x, y, w=256, h=256):
    """A screen frame: dark plating round the edge with a neon seam and corner
    brackets; the middle is open."""
    d = edge_distance(x, y, w, h)
    corner = min(x, w - 1 - x) < 28 and min(y, h - 1 - y) < 28
    if d < 4:
        return (18, 22, 40, 235)
    if d < 6:
        return (40, 200, 255, 255)
    if corner and d < 9:
        return (255, 170, 40, 255)
    glow = math.exp(-(d - 6) / 3.0)
    return (40, 200, 255, 140 * glow)


def streaks(color):
    """Diagonal light streaks that tile; two of them scroll against each other."""
    def pixel(x, y, w=64, h=64):
        t = (x + y) % 64 / 64.0
        band = max(0.0, math.sin(2 * math.pi * t)) ** 6
        fine = max(0.0, math.sin(2 * math.pi * 3 * ((x - y) % 64) / 64.0)) ** 12
        return color + (150 * band + 60 * fine,)
    return pixel


def arrow_button(fill_top, fill_bottom, neon, pointing_left):
    """A button face with a chevron at its outer end."""
    face = button(fill_top, fill_bottom, neon)

    def pixel(x, y, w=128, h=32):
        c = face(x, y)
        ax = x if pointing_left else w - 1 - x
        # A filled chevron between 6 and 22 pixels from the end.
        if 6 <= ax <= 22 and abs(y - h / 2) <= (ax - 6) * 0.75 and abs(y - h / 2) >= (ax - 6) * 0.75 - 6:
            return neon + (255,)
        return c
    return pixel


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
    # The shop's tabs (raised and lowered) and its statistics indicators.
    write_pixels(os.path.join(out, "TabUp.png"), 128, 32, tab((20, 30, 70), (10, 14, 36), (40, 200, 255), 200))
    write_pixels(os.path.join(out, "TabDown.png"), 128, 32, tab((140, 60, 20), (70, 20, 40), (255, 180, 40), 255))
    write_pixels(os.path.join(out, "StatPip.png"), 32, 16, stat_pip)
    # The character screens: level bars, list and text highlights, the
    # text cursor and the frame over the vehicle panel.
    write_pixels(os.path.join(out, "LevelBar.png"), 64, 16, level_bar)
    write_pixels(os.path.join(out, "Highlight.png"), 64, 16, highlight)
    write_pixels(os.path.join(out, "Caret.png"), 8, 32, caret)
    write_pixels(os.path.join(out, "Frame.png"), 128, 128, frame)
    write_pixels(os.path.join(out, "GrayBar2.png"), 128, 16, gray_bar)
    write_pixels(os.path.join(out, "RowH.png"), 128, 16, row_highlight)
    write_pixels(os.path.join(out, "BK2.png"), 256, 256, menu_backdrop)
    write_pixels(os.path.join(out, "BK.png"), 64, 64, pause_veil)
    write_pixels(os.path.join(out, "WindowBk.png"), 128, 128, window_haze)
    write_pixels(os.path.join(out, "Sparks.png"), 64, 128, rising_sparks)
    write_pixels(os.path.join(out, "Mask.png"), 256, 256, frame_mask)
    write_pixels(os.path.join(out, "Streak.png"), 64, 64, streaks((60, 220, 255)))
    write_pixels(os.path.join(out, "Streak2.png"), 64, 64, streaks((255, 150, 40)))
    for name, left in (("PrevChar", True), ("NextChar", False)):
        write_pixels(os.path.join(out, name + ".png"), 128, 32,
                     arrow_button((24, 40, 86), (8, 14, 36), (40, 200, 255), left))
        write_pixels(os.path.join(out, name + "H.png"), 128, 32,
                     arrow_button((120, 50, 20), (60, 10, 40), (255, 170, 40), left))


if __name__ == "__main__":
    main()
