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
import os
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing of the run left in the source tree
import deathmatch_screens as screens  # noqa: E402
from x_window import Window, judge  # noqa: E402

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
