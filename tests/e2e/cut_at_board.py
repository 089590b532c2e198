#!/usr/bin/env python3
"""Pulls a joiner's cable the moment its round is over.

  cut_at_board.py WINDOW PID LINK WAIT_S SHOT

WINDOW is a DeathMatch joiner's window on $DISPLAY, PID its process, LINK
the host's end of the joiner's link. The window is looked at, straight from
the X server, until the round's end brings the scoreboard up with the
status line under it ("Loading next level..."); LINK is then set down at
once and the picture seen kept as SHOT.

The host's server sends the next round three seconds after that board: a
script that took a screenshot program's picture and judged it in another
process could take that long on a loaded machine, and cut a link the joiner
was already leaving for the next round.

Exit status: 0 the link was cut at the board; 2 the board never came within
WAIT_S seconds, the game ended, or the link could not be cut.
"""
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing of the run left in the source tree
import deathmatch_screens as screens  # noqa: E402
from x_window import Window, judge  # noqa: E402


def main():
    if len(sys.argv) != 6:
        raise SystemExit(__doc__)
    wid, pid, link = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    wait_s, shot_path = float(sys.argv[4]), sys.argv[5]
    window = Window(wid)
    start = time.monotonic()
    looks, said = 0, "no picture"
    while time.monotonic() - start < wait_s:
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            print("the game ended before its round did")
            return 2
        shot = window.grab()
        if shot is not None:
            looks += 1
            fault, said = judge(screens.waiting, shot)
            if fault == "the scoreboard is up":
                cut = subprocess.run(["ip", "link", "set", link, "down"], check=False)
                seen = time.monotonic() - start
                shot.save(shot_path)
                if cut.returncode != 0:
                    print("the link %s could not be set down" % link)
                    return 2
                print("the board came after %.1f s (%d looks: %s); link cut" % (seen, looks, said))
                return 0
        time.sleep(0.02)
    print("no board in %.0f s (%d looks; the last: %s)" % (wait_s, looks, said))
    return 2


if __name__ == "__main__":
    sys.exit(main())
