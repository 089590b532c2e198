#!/usr/bin/env python3
"""Watches a DeathMatch game's message list for lines in given colours.

  watch_feed.py WINDOW COLOURS WAIT_S SHOT

WINDOW is the game's window on $DISPLAY. It is read straight from the X
server, again and again, until one picture shows a line in each of COLOURS
("R,G,B" or "R,G,B/R,G,B", as the feed lightens a player's colour) in the
message list; that picture is kept as SHOT, and its name is printed, then
for each colour its lowest line as "top bottom left right" (as
deathmatch_screens.py firstfeed prints them).

A line rises out of the list within a few seconds, fewer on a quick machine:
a screenshot program started for each look can take longer than that on a
loaded one, and miss the line. Here a picture takes a few hundredths of a
second, and only one with enough pixels of every colour is judged in full.

Exit status: 0 when such a picture came; 1 when none did within WAIT_S
seconds (the last picture, if any, is kept as SHOT).
"""
import sys
import time

sys.dont_write_bytecode = True  # nothing of the run left in the source tree
import deathmatch_screens as screens  # noqa: E402
from x_window import Window  # noqa: E402

# A quick count over every third row and column of the message list's part
# of the screen: letters of a line leave more pixels than this in it.
STRIDE = 3
FEW_PIXELS = 4


def some_of(shot, colour):
    x0, x1, y0, y1 = shot.box(*screens.FEED)
    n = 0
    for y in range(y0, y1, STRIDE):
        row = 3 * y * shot.w
        px = shot.px
        for i in range(row + 3 * x0, row + 3 * x1, 3 * STRIDE):
            if (abs(px[i] - colour[0]) <= 30 and abs(px[i + 1] - colour[1]) <= 30
                    and abs(px[i + 2] - colour[2]) <= 30):
                n += 1
                if n >= FEW_PIXELS:
                    return True
    return False


def main():
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    wid, wait_s, shot_path = int(sys.argv[1]), float(sys.argv[3]), sys.argv[4]
    wanted = [tuple(int(c) for c in colour.split(",")) for colour in sys.argv[2].split("/")]
    window = Window(wid)
    start = time.monotonic()
    looks, last = 0, None
    while time.monotonic() - start < wait_s:
        shot = window.grab()
        if shot is None:
            time.sleep(0.1)
            continue
        looks += 1
        last = shot
        if all(some_of(shot, colour) for colour in wanted):
            found = [screens.feed_lines(shot, colour) for colour in wanted]
            if all(found):
                shot.save(shot_path)
                print(shot_path)
                for lines in found:
                    print("%d %d %d %d" % tuple(lines[-1]))
                return 0
        time.sleep(0.02)
    if last is not None:
        last.save(shot_path)
    print("no line of each colour in %.0f s (%d looks; the last: %s)" % (wait_s, looks, shot_path))
    return 1


if __name__ == "__main__":
    sys.exit(main())
