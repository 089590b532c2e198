#!/usr/bin/env bash
# The player's way through the real game: main menu -> Instant Action ->
# character -> course -> race. A screenshot of the race shows the arena and
# the HUD, not a menu; Escape opens the pause menu over the race, quitting it
# brings back the main menu, and Exit ends the game with exit code 0.
# Arguments: the game binary and the run folder.
set -euo pipefail
source "$(dirname "$0")/start_game.sh"
shot_prefix=race
source "$(dirname "$0")/play_menus.sh"
source "$(dirname "$0")/screen_checks.sh"

wait_for_menus

# Main menu (at 0.18,0.63 sized 0.64 x 0.32): Instant Action, top left.
snap mainmenu
click 0.3464 0.694
# Character buttons (0.18,0.74 sized 0.64 x 0.2): Select in the middle.
expect_button character 0.36 0.77 0.2 0.05
# The character's name on its orange strip atop the vehicle panel.
read -r r b <<< "$(red_blue character 0.03 0.04 0.28 0.04)"
echo "name banner: red $r blue $b"
[ "$r" -gt $((b + 30)) ] || { echo "no name banner on the character selection"; exit 1; }
# Escape cannot pause the countdown: the race is looked at as soon as it
# begins, and paused at once, before the computer drivers can end it; should
# they have ended it all the same, Escape leaves the try-again screen for the
# main menu, and the race is started again.
paused=0
for attempt in 1 2 3; do
  if [ "$attempt" -gt 1 ]; then
    click 0.3464 0.694
    expect_button character 0.36 0.77 0.2 0.05
  fi
  click 0.5 0.794
  # Course buttons: Race on the left.
  expect_button course 0.21 0.81 0.2 0.06
  click 0.3464 0.84
  skip_intro
  # The intro's "Press SPACE to skip" stands in the middle of the screen (a
  # machine slow enough to miss the intro leaves nothing to measure).
  read -r left right <<< "$(yellow_span intro 0.44 0.08)"
  echo "skip line from $left to $right"
  if [ "$right" != 0 ]; then
    awk -v l="$left" -v r="$right" 'BEGIN { m = (l + r) / 2; exit !(m > 0.48 && m < 0.52) }' ||
      { echo "the skip line is not centred"; exit 1; }
  fi
  wait_for_race_start race
  if pause_race pause; then paused=1; break; fi
done
[ "$paused" = 1 ] || { echo "Escape never paused a race"; exit 1; }
# The race must not look like the menus, its sky must be the arena's
# blue-green night (the menus' backdrop is purple) and the HUD's armour and
# shield bars must light the bottom left.
diff=$(difference course race)
echo "race against course selection: difference $diff"
awk -v d="$diff" 'BEGIN { exit !(d > 0.08) }' && shows_race race ||
  { echo "no race on screen: it looks like the menus, under their backdrop, or without its HUD"; exit 1; }

# Pause menu (0.3,0.35 sized 0.4 x 0.3): Resume and Quit to menus.
expect_button pause 0.38 0.475 0.24 0.04
click 0.5 0.584
expect_main_menu back

# Exit, bottom right of the main menu.
click 0.6536 0.886
expect_clean_exit Exit
