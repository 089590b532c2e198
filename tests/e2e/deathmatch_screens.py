#!/usr/bin/env python3
"""What two players' screens of one DeathMatch show, read from screenshots.

  deathmatch_screens.py board HOST.png JOINER.png [stream]
      Both show the scoreboard with the same players, kills and deaths in
      the same rows, and (unless the joiner plays over the stream alone)
      the joiner's own row has a ping, which datagrams carry both ways.
      Exit 0 when so; 1 with the reason otherwise.
  deathmatch_screens.py newline BEFORE.png AFTER.png
      A long line (a chat line of many letters) stands in the message list
      on AFTER, out to its right end, where BEFORE had none. Exit 0 when so.
  deathmatch_screens.py clear SHOT.png
      No long line stands at the message list's end. Exit 0 when so.
  deathmatch_screens.py rows SHOT.png N
      The scoreboard stands on SHOT with exactly N players' names in it.
      Exit 0 when so.
  deathmatch_screens.py characters SHOT.png COLOURS
      The scoreboard's rows with a name, one a line as "ROW CHARACTER": the
      character (its place in COLOURS, "R,G,B/R,G,B/...", the characters'
      own colours in list order) whose colour the row's name is written in,
      or "?" for a colour none of them has. Exit 0 when the board stands.
  deathmatch_screens.py distinct SHOT.png COLOURS
      The scoreboard stands and no two of its rows show one player: no two
      names alike, and no two rows in one character's colour (COLOURS as
      above). Exit 0 when so.
  deathmatch_screens.py waiting SHOT.png
      The arena with the status line ("Press BOOST to spawn" and the like)
      and no scoreboard over it: a round the player waits to enter. Exit 0
      when so.
  deathmatch_screens.py lost SHOT.png
      The connection error screen ("No connection / to the server.") in the
      menus' frame: its orange and white lines in their panel, and the
      frame's cyan sides, which no arena shows. Exit 0 when so.
  deathmatch_screens.py unhurt SHOT.png
      The player races (no status line, no scoreboard) with its armour and
      shield gauges whole: the last lamp of each is lit. Exit 0 when so.
  deathmatch_screens.py arena SHOT.png
      The player is down (no gauges shown) and the message list says the
      arena did it: a line in the arena's grey ("WALL > ...") and none in a
      player's colour. Exit 0 when so.
  deathmatch_screens.py over SHOT.png
      The round ended under a racing player: no gauges, the scoreboard and
      the status line ("Loading next level...") up, and no line in the
      message list, where any death would have one. Exit 0 when so.
  deathmatch_screens.py typing SHOT.png
      The player's chat line is open (white "->" and what is typed, below
      where the scoreboard stands). Exit 0 when so.
  deathmatch_screens.py firstfeed COLOURS SHOT.png...
      The first shot in which a line of each colour stands in the message
      list (COLOURS: "R,G,B" or "R,G,B/R,G,B"); prints its name, then for
      each colour its lowest line as "top bottom left right" (see feed).
      Shots that cannot be read (one cut off as it was taken) are skipped.
      Exit 0 when one was found.
  deathmatch_screens.py feed SHOT.png RED GREEN BLUE
      The lines in the message list's part of the screen written in that
      colour (as lightened for the feed), each line a row band from the top:
      "top bottom left right" in pixels, the rows and columns its letters
      cover; lines whose letters reach into each other's rows count as one.
      Exit 0 when there is one.

Text of the game is drawn in a player's colour lightened to c / 2 + 127, so
every channel of a text pixel is at least 127; the panels, bars and dark
arenas under it are darker. Cells are compared by those text pixels alone.
"""
import subprocess
import sys

# The scoreboard, in screen fractions: eight rows from 0.30, 0.05 apart.
ROWS = 8
FIRST_ROW, ROW_HEIGHT = 0.30, 0.05
CELLS = {"name": (0.12, 0.57), "kills": (0.62, 0.72), "deaths": (0.72, 0.82), "ping": (0.82, 0.92)}
BAR = (0.11, 0.61)
HEADER = (0.12, 0.30, 0.235, 0.285)
# The top of the scoreboard's panel.
BOARD_TOP = 0.22
# The status line, pale yellow (255, 255, 128), below where the scoreboard stands.
STATUS = (0.2, 0.8, 0.81, 0.87)
# The last lamp of the armour and of the shield gauge, lit only while the
# gauge is whole: green (60, 230, 90) and blue (90, 210, 255).
LAST_LAMPS = {"armour": ((0.298, 0.310, 0.882, 0.908), lambda r, g, b: g > 200 and r < 150 and b < 150),
              "shield": ((0.298, 0.310, 0.942, 0.968), lambda r, g, b: b > 200 and g > 150 and r < 150)}
# The message list, where the lines about deaths stand; the arena's line is
# dark grey lightened, (139, 139, 139).
MESSAGES = (0.74, 0.99, 0.0, 0.35)
# The message list's lines end at the right edge; only a long line reaches here.
LIST_END = (0.90, 0.99)
# The chat line being typed, white, while the player waits to spawn.
CHAT = (0.3, 0.8, 0.76, 0.81)
# Where the message list's lines stand and rise: the right of the screen
# (further left for a long line), over the arena's sky.
FEED = (0.3, 1.0, 0.0, 0.34)


class Shot:
    def __init__(self, path):
        data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
        magic, size, _, pixels = data.split(b"\n", 3)
        if magic != b"P6":
            raise SystemExit("%s: not a picture" % path)
        self.w, self.h = map(int, size.split())
        self.px = pixels

    @classmethod
    def from_pixels(cls, w, h, rgb):
        """A shot of w x h pixels, their red, green and blue bytes row by row."""
        shot = cls.__new__(cls)
        shot.w, shot.h, shot.px = w, h, rgb
        return shot

    def save(self, path):
        header = b"P6\n%d %d\n255\n" % (self.w, self.h)
        subprocess.run(["convert", "ppm:-", path], input=header + self.px, check=True)

    def rgb(self, x, y):
        i = 3 * (y * self.w + x)
        return self.px[i], self.px[i + 1], self.px[i + 2]

    def box(self, left, right, top, bottom):
        return (int(left * self.w), int(right * self.w), int(top * self.h), int(bottom * self.h))

    def text(self, left, right, top, bottom):
        x0, x1, y0, y1 = self.box(left, right, top, bottom)
        return {(x - x0, y - y0) for y in range(y0, y1) for x in range(x0, x1) if min(self.rgb(x, y)) >= 127}

    def brightness(self, left, right, top, bottom):
        x0, x1, y0, y1 = self.box(left, right, top, bottom)
        total = sum(sum(self.rgb(x, y)) for y in range(y0, y1) for x in range(x0, x1))
        return total / max(1, 3 * (x1 - x0) * (y1 - y0))


def as_shot(picture):
    """A Shot, or the screenshot of that path read as one."""
    return picture if isinstance(picture, Shot) else Shot(picture)


def differ(a, b):
    union = a | b
    return len(a ^ b) / len(union) if union else 0.0


def cell(shot, row, name):
    left, right = CELLS[name]
    top = FIRST_ROW + row * ROW_HEIGHT
    return shot.text(left, right, top, top + ROW_HEIGHT)


def named_rows(shot):
    return sum(1 for r in range(ROWS) if len(cell(shot, r, "name")) > 20)


def board(host_path, joiner_path, path="datagrams"):
    host, joiner = Shot(host_path), Shot(joiner_path)
    rows = {}
    for label, shot in (("host", host), ("joiner", joiner)):
        rows[label] = named_rows(shot)
    print("rows with a name: host %d, joiner %d" % (rows["host"], rows["joiner"]))
    if rows["host"] < 2 or rows["host"] != rows["joiner"]:
        return "the scoreboards do not list the same number of players"
    for r in range(rows["host"]):
        for name in ("name", "kills", "deaths"):
            d = differ(cell(host, r, name), cell(joiner, r, name))
            if d > 0.25:
                return "row %d: the %s differ (%.2f of their text)" % (r, name, d)
    if path == "stream":
        return None
    # The joiner's own row is the one under the light bar; its ping came by
    # datagrams (the server's clock out, the echo back, the figure out again).
    bars = [joiner.brightness(BAR[0], BAR[1], FIRST_ROW + r * ROW_HEIGHT + 0.01, FIRST_ROW + (r + 1) * ROW_HEIGHT - 0.01)
            for r in range(rows["joiner"])]
    own = bars.index(max(bars))
    pings = [frozenset(cell(joiner, r, "ping")) for r in range(rows["joiner"])]
    zero = max(set(pings), key=pings.count)  # the computer drivers' "0"
    print("joiner's row %d, its ping %s the drivers'" % (own, "unlike" if differ(pings[own], zero) > 0.3 else "like"))
    if differ(pings[own], zero) <= 0.3:
        return "the joiner's own ping is 0: no datagrams went both ways"
    return None


def rows(path, expected):
    shot = Shot(path)
    header, named = len(shot.text(*HEADER)), named_rows(shot)
    print("scoreboard header pixels %d, rows with a name %d" % (header, named))
    if header <= 20:
        return "no scoreboard"
    if named != int(expected):
        return "%d players on the board, not %s" % (named, expected)
    return None


# A row's name is written in its player's colour, lightened: pixels of the
# letters' cores within this of it are that colour's.
COLOUR_SLACK = 12
# Two names whose letters' pixels differ in less than this share of them
# read alike: one name drawn in two rows differed in 0.2 at most (a light bar
# behind one of them takes in some of the letters' rims), two of the
# characters' names in 0.6 or more.
SAME_NAME = 0.4


def row_colour(shot, row):
    """The colour most of the name's letter pixels in a row are drawn in."""
    top = FIRST_ROW + row * ROW_HEIGHT
    x0, x1, y0, y1 = shot.box(CELLS["name"][0], CELLS["name"][1], top, top + ROW_HEIGHT)
    counts = {}
    for y in range(y0, y1):
        for x in range(x0, x1):
            p = shot.rgb(x, y)
            if min(p) >= 127:
                counts[p] = counts.get(p, 0) + 1
    return max(counts, key=counts.get) if counts else None


def character_of(colour, colours):
    """The place in `colours` of the character whose lightened colour the
    row is written in, or None."""
    for i, c in enumerate(colours):
        ink = tuple(v // 2 + 127 for v in c)
        if colour and max(abs(a - b) for a, b in zip(colour, ink)) <= COLOUR_SLACK:
            return i
    return None


def parse_colours(text):
    return [tuple(int(v) for v in c.split(",")) for c in text.split("/")]


def board_rows(shot):
    if len(shot.text(*HEADER)) <= 20:
        return None
    return [r for r in range(ROWS) if len(cell(shot, r, "name")) > 20]


def characters(path, colours):
    shot, colours = Shot(path), parse_colours(colours)
    rows = board_rows(shot)
    if rows is None:
        return "no scoreboard"
    for r in rows:
        who = character_of(row_colour(shot, r), colours)
        print("%d %s" % (r, "?" if who is None else who))
    return None


def distinct(path, colours):
    shot, colours = Shot(path), parse_colours(colours)
    rows = board_rows(shot)
    if rows is None:
        return "no scoreboard"
    who = {r: character_of(row_colour(shot, r), colours) for r in rows}
    print("rows with a name %d; their characters: %s" % (len(rows), " ".join(
        "?" if who[r] is None else str(who[r]) for r in rows)))
    for i, a in enumerate(rows):
        for b in rows[i + 1:]:
            alike = differ(cell(shot, a, "name"), cell(shot, b, "name"))
            if alike < SAME_NAME:
                return "rows %d and %d show one name (their letters differ in %.2f of their pixels)" % (a, b, alike)
            if who[a] is not None and who[a] == who[b]:
                return "rows %d and %d are in one character's colour (character %d)" % (a, b, who[a])
    return None


def long_line_rows(shot):
    x0, x1, _, _ = shot.box(LIST_END[0], LIST_END[1], 0, 1)
    counts = [sum(1 for x in range(x0, x1) if min(shot.rgb(x, y)) >= 127) for y in range(shot.h // 2)]
    band, best = 0, 0
    for n in counts:
        band = band + 1 if n >= 8 else 0
        best = max(best, band)
    return best


def newline(before_path, after_path):
    before, after = long_line_rows(Shot(before_path)), long_line_rows(Shot(after_path))
    print("rows of a long line at the list's end: before %d, after %d" % (before, after))
    if before >= 5:
        return "the list's end is not clear before the line"
    if after < 5:
        return "no long line in the message list"
    return None


def clear(path):
    rows = long_line_rows(Shot(path))
    return "a long line at the list's end" if rows >= 5 else None


def status_pixels(shot):
    x0, x1, y0, y1 = shot.box(*STATUS)
    return sum(1 for y in range(y0, y1) for x in range(x0, x1)
               if (lambda r, g, b: r > 200 and g > 200 and 90 < b < 180)(*shot.rgb(x, y)))


def waiting(path):
    shot = as_shot(path)
    status, header = status_pixels(shot), len(shot.text(*HEADER))
    print("status line pixels %d, scoreboard header pixels %d" % (status, header))
    if status < 40:
        return "no status line"
    if header > 20:
        return "the scoreboard is up"
    return None


# The connection error panel's two lines and the menu frame's sides.
LOST_LINE1 = (0.32, 0.68, 0.375, 0.44)
LOST_LINE2 = (0.32, 0.68, 0.455, 0.515)
FRAME_SIDES = ((0.005, 0.03, 0.3, 0.7), (0.97, 0.995, 0.3, 0.7))


def lost(path):
    shot = Shot(path)

    def count(box, test):
        x0, x1, y0, y1 = shot.box(*box)
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(*shot.rgb(x, y)))

    orange = count(LOST_LINE1, lambda r, g, b: r > 220 and 140 < g < 210 and b < 110)
    white = count(LOST_LINE2, lambda r, g, b: min(r, g, b) > 220)
    cyan = [count(side, lambda r, g, b: b > 200 and g > 150 and r < 120) for side in FRAME_SIDES]
    print("error lines: orange %d, white %d; frame sides: %d, %d" % (orange, white, cyan[0], cyan[1]))
    if orange < 200 or white < 200:
        return "no connection error lines"
    if min(cyan) < 300:
        return "not in the menus' frame"
    return None


def unhurt(path):
    shot = as_shot(path)
    status, header = status_pixels(shot), len(shot.text(*HEADER))
    lit = lamps_lit(shot)
    print("status line pixels %d, scoreboard header pixels %d, last lamp lit: armour %.2f, shield %.2f"
          % (status, header, lit["armour"], lit["shield"]))
    if status >= 40:
        return "the status line is up: the player does not race"
    if header > 20:
        return "the scoreboard is up"
    for gauge, share in lit.items():
        if share < 0.5:
            return "the %s gauge is not whole (or not shown)" % gauge
    return None


def lamps_lit(shot):
    lit = {}
    for gauge, (area, colour) in LAST_LAMPS.items():
        x0, x1, y0, y1 = shot.box(*area)
        lamp = [shot.rgb(x, y) for y in range(y0, y1) for x in range(x0, x1)]
        lit[gauge] = sum(1 for p in lamp if colour(*p)) / max(1, len(lamp))
    return lit


def message_pixels(shot):
    """Pixels of the message list in the arena's grey and in a player's
    colour (lightened, as all its text)."""
    # A player who is down soon has the scoreboard over the arena, its
    # players' names and pings in their colours: the list is read above it.
    left, right, top, bottom = MESSAGES
    if len(shot.text(*HEADER)) > 20:
        bottom = min(bottom, BOARD_TOP)
    x0, x1, y0, y1 = shot.box(left, right, top, bottom)
    grey = coloured = 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            p = shot.rgb(x, y)
            if min(p) >= 130 and max(p) <= 148 and max(p) - min(p) <= 6:
                grey += 1
            elif min(p) >= 127 and max(p) - min(p) >= 60:
                coloured += 1
    return grey, coloured


def arena(path):
    shot = as_shot(path)
    lit = lamps_lit(shot)
    grey, coloured = message_pixels(shot)
    print("last lamp lit: armour %.2f, shield %.2f; message pixels: arena grey %d, in colour %d"
          % (lit["armour"], lit["shield"], grey, coloured))
    if max(lit.values()) >= 0.5:
        return "the gauges are shown: the player is not down"
    if grey < 100:
        return "no line of the arena's in the message list"
    if coloured >= 30:
        return "a line in a player's colour stands in the message list"
    return None


def over(path):
    shot = as_shot(path)
    lit = lamps_lit(shot)
    status, header = status_pixels(shot), len(shot.text(*HEADER))
    grey, coloured = message_pixels(shot)
    print("last lamp lit: armour %.2f, shield %.2f; status line pixels %d, scoreboard header pixels %d; "
          "message pixels: arena grey %d, in colour %d"
          % (lit["armour"], lit["shield"], status, header, grey, coloured))
    if max(lit.values()) >= 0.5:
        return "the gauges are shown: the round goes on"
    if status < 40 or header <= 20:
        return "no scoreboard over a status line"
    if grey >= 100 or coloured >= 30:
        return "a line in the message list: someone died"
    return None


def feed_lines(shot, colour):
    """Each line of the given colour (as the feed lightens it) in the message
    list's part of the screen: the rows and columns its letters cover, one
    line a row band from the top. The dark rims round the letters are left
    out, as a night sky hides them."""
    x0, x1, y0, y1 = shot.box(*FEED)
    lines, current = [], None
    for y in range(y0, y1):
        cols = []
        for x in range(x0, x1):
            p = shot.rgb(x, y)
            if max(abs(a - b) for a, b in zip(p, colour)) <= 30:
                cols.append(x)
        if len(cols) < 2:
            current = None
            continue
        if current is None:
            current = [y, y, min(cols), max(cols)]
            lines.append(current)
        current[1] = y
        current[2] = min(current[2], min(cols))
        current[3] = max(current[3], max(cols))
    return lines


def feed(path, red, green, blue):
    lines = feed_lines(Shot(path), (int(red), int(green), int(blue)))
    for line in lines:
        print("%d %d %d %d" % tuple(line))
    return None if lines else "no line in the message list"


def firstfeed(colours, *paths):
    wanted = [tuple(int(c) for c in colour.split(",")) for colour in colours.split("/")]
    for path in paths:
        try:
            shot = Shot(path)
        except (subprocess.CalledProcessError, ValueError, SystemExit):
            continue
        found = [feed_lines(shot, colour) for colour in wanted]
        if all(found):
            print(path)
            for lines in found:
                print("%d %d %d %d" % tuple(lines[-1]))
            return None
    return "no shot with a line of each colour in the message list"


def typing(path):
    shot = Shot(path)
    x0, x1, y0, y1 = shot.box(*CHAT)
    white = sum(1 for y in range(y0, y1) for x in range(x0, x1) if min(shot.rgb(x, y)) >= 235)
    print("white pixels where the chat line stands: %d" % white)
    return None if white > 10 else "no chat line open"


def main():
    modes = {"board": (board, 4, 5), "newline": (newline, 4, 4), "waiting": (waiting, 3, 3), "rows": (rows, 4, 4),
             "characters": (characters, 4, 4), "distinct": (distinct, 4, 4),
             "clear": (clear, 3, 3), "unhurt": (unhurt, 3, 3), "arena": (arena, 3, 3), "over": (over, 3, 3),
             "lost": (lost, 3, 3), "typing": (typing, 3, 3), "feed": (feed, 6, 6), "firstfeed": (firstfeed, 4, 1000)}
    if len(sys.argv) < 2 or sys.argv[1] not in modes or not modes[sys.argv[1]][1] <= len(sys.argv) <= modes[sys.argv[1]][2]:
        raise SystemExit(__doc__)
    fault = modes[sys.argv[1]][0](*sys.argv[2:])
    if fault:
        print(fault)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
