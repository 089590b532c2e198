#!/usr/bin/env python3
"""A DeathMatch player's spawn, then its game slowed, let go and watched.

  slowed_spawn.py WINDOW PID SLOW_S WATCH_S PREFIX

WINDOW is the game's window on $DISPLAY, PID its process, which waits to
spawn. Up is pressed; as soon as the player is seen racing with its gauges
whole the game is held (SIGSTOP), then for SLOW_S seconds it runs only a few
hundredths of a second now and then; let go, it is watched for WATCH_S
seconds from the first picture it draws after that (a hurt shows at once
and stays for seconds while the shield fills again). Shots are kept as
PREFIX_held.png (the race seen before the slow part), PREFIX_first.png and
PREFIX_last.png (the watch), and PREFIX_fault.png (the picture that failed).

The game's clock goes on while it is held: let go, it makes up every step it
missed before it draws again, so its vehicle drives on all the while. The
pictures are therefore taken here, straight from the X server, and judged
after the watch: a screenshot tool started for each would cost a loaded
machine a second or more a picture, and the vehicle that distance.

Prints what it saw and how long each part took. Exit status: 0 the player
raced on whole in every watched picture; 3 the arena's edge took it first,
or 5 the round ended under it (tries that tell nothing); 4 it was hurt or
down otherwise; 2 it never raced, never drew again, or the game ended.
"""
import contextlib
import ctypes
import io
import os
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing of the run left in the source tree
import deathmatch_screens as screens  # noqa: E402

# While waiting to spawn, Up is pressed again after this long without a
# picture of the race: a busy machine may have lost the press. Not sooner,
# for Up pressed once racing boosts towards the arena's edge.
REPRESS_S = 2.0
# How long the spawn, and the first picture after the let go, are waited for.
SPAWN_S = 60.0
DRAW_S = 60.0
# The slow game: held this long, then run this long, over and over.
STOPPED_S, RUNNING_S = 0.17, 0.03
# A picture the game drew after the let go differs from the one it showed
# then in more than this many of the sampled pixels (one pixel in 16), each
# by more than a tenth.
SAMPLE_STEP = 4
FRESH_PIXELS = 300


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


def changed(a, b):
    """Sampled pixels that differ by more than a tenth in some channel."""
    n = 0
    for y in range(0, a.h, SAMPLE_STEP):
        row = 3 * y * a.w
        for i in range(row, row + 3 * a.w, 3 * SAMPLE_STEP):
            if (abs(a.px[i] - b.px[i]) > 25 or abs(a.px[i + 1] - b.px[i + 1]) > 25
                    or abs(a.px[i + 2] - b.px[i + 2]) > 25):
                n += 1
    return n


def judge(check, shot):
    """A check of deathmatch_screens on a shot: its fault (None when it
    passes) and what it printed."""
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        fault = check(shot)
    return fault, out.getvalue().strip()


def main():
    if len(sys.argv) != 6:
        raise SystemExit(__doc__)
    wid, pid = int(sys.argv[1]), int(sys.argv[2])
    slow_s, watch_s, prefix = float(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
    window = Window(wid)
    start = time.monotonic()

    def since():
        return time.monotonic() - start

    def signal_game(sig):
        try:
            os.kill(pid, sig)
            return True
        except ProcessLookupError:
            return False

    def alive():
        return signal_game(0)

    def press_up():
        for action in ("keydown", "keyup"):
            subprocess.run(["xdotool", action, "--window", str(wid), "Up"], check=False)
            time.sleep(0.1 if action == "keydown" else 0)

    # Held before each look, so that a picture of the race is the last one
    # the game drew before the slow part begins.
    press_up()
    held, pressed, looks = None, time.monotonic(), 0
    while since() < SPAWN_S and alive():
        signal_game(signal.SIGSTOP)
        shot = window.grab()
        looks += 1
        if shot is not None and judge(screens.unhurt, shot)[0] is None:
            held = shot
            break
        signal_game(signal.SIGCONT)
        if shot is not None and judge(screens.waiting, shot)[0] is None and time.monotonic() - pressed > REPRESS_S:
            press_up()
            pressed = time.monotonic()
        time.sleep(0.05)
    if held is None:
        signal_game(signal.SIGCONT)
        print("the player never raced after Up (%d looks in %.1f s)" % (looks, since()))
        return 2
    t_held = since()

    slow_end = time.monotonic() + slow_s
    while time.monotonic() < slow_end:
        time.sleep(STOPPED_S)
        signal_game(signal.SIGCONT)
        time.sleep(RUNNING_S)
        signal_game(signal.SIGSTOP)
    # What the window shows now the game may have drawn in the slow part;
    # only what it draws after the let go is watched.
    before = window.grab() or held
    signal_game(signal.SIGCONT)
    t_let_go = since()

    watched = []
    draw_end = time.monotonic() + DRAW_S
    while time.monotonic() < draw_end and alive():
        shot = window.grab()
        if shot is not None and changed(before, shot) > FRESH_PIXELS:
            watched.append(shot)
            break
        time.sleep(0.01)
    if not watched:
        held.save(prefix + "_held.png")
        before.save(prefix + "_last.png")
        print("the game never drew again after being let go (%.1f s; the last picture: %s_last.png)"
              % (since() - t_let_go, prefix))
        return 2
    t_fresh = since()
    watch_end = time.monotonic() + watch_s
    while (time.monotonic() < watch_end or len(watched) < 2) and time.monotonic() < draw_end and alive():
        shot = window.grab()
        if shot is not None:
            watched.append(shot)
        time.sleep(0.02)
    t_watched = since()
    print("after Up: raced and held at %.1f s (%d looks), let go at %.1f s, drew again at %.1f s, "
          "watched to %.1f s (%d pictures)" % (t_held, looks, t_let_go, t_fresh, t_watched, len(watched)))
    if not alive() or len(watched) < 2:
        print("the game ended while it was watched")
        return 2

    # The first picture that is not of the player racing whole decides.
    held.save(prefix + "_held.png")
    watched[0].save(prefix + "_first.png")
    watched[-1].save(prefix + "_last.png")
    for n, shot in enumerate(watched):
        fault, said = judge(screens.unhurt, shot)
        if fault is None:
            continue
        shot.save(prefix + "_fault.png")
        print("watched picture %d of %d (%s_fault.png): %s" % (n + 1, len(watched), prefix, said))
        for check, status in ((screens.arena, 3), (screens.over, 5)):
            fault, said = judge(check, shot)
            print(said if fault is None else "%s: %s" % (said, fault))
            if fault is None:
                return status
        return 4
    return 0


if __name__ == "__main__":
    sys.exit(main())
