#!/usr/bin/env bash
# A game that cannot start, in the real game: a run folder whose first
# arena's level file is missing. Instant Action -> character -> course ->
# Race shows its message once and brings back the main menu; so does the
# first race of a Circuit. The game still ends cleanly on Exit. Arguments:
# the game binary and the run folder.
set -euo pipefail

# The run folder as it is, but for the first level of Data\levels.txt (the
# course both starts below pick): everything is linked from the real one
# into a folder beside it, so the screenshots land where the others do.
if [ -n "${BRIND_E2E_OWN_DISPLAY:-}" ]; then
  real=$(readlink -f "$2")
  scratch=$(mktemp -d "$(dirname "$real")/failed_start_run.XXXXXX")
  for entry in "$real"/*; do
    [ "$(basename "$entry")" = Data ] || ln -s "$entry" "$scratch/"
  done
  mkdir "$scratch/Data"
  ln -s "$real"/Data/* "$scratch/Data/"
  first=$(sed -n 's/^[[:space:]]*DATA = \(.*\)$/\1/p' "$real/Data/levels.txt" | head -n 1 | tr -d '\r')
  [ -n "$first" ] && [ -e "$scratch/Data/$first" ] || { echo "no first level file in levels.txt"; exit 1; }
  rm "$scratch/Data/$first"
  set -- "$1" "$scratch"
fi
source "$(dirname "$0")/start_game.sh"
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work" "$scratch"' EXIT
shot_prefix=failed_start
source "$(dirname "$0")/play_menus.sh"

# The game's message boxes go to its output here (no box may wait for a
# click in a test): how many times this one was shown.
shown() { grep -c -F -x "ERROR: Game cannot load level.." "$work/out.txt" || true; }

# The message shown $3 times in all after `$1`, and then the main menu back,
# on shot $2; the count is looked at again a while later (a message shown
# twice comes twice in a row).
expect_main_menu_back() {
  local start=$SECONDS
  while [ "$(shown)" -lt "$3" ] && [ $((SECONDS - start)) -lt "$e2e_wait" ]; do
    alive "$1"
    sleep 0.2
  done
  expect_main_menu "$2"
  sleep 2
  alive "$1"
  echo "$2: the message was shown $(shown) time(s) in all"
  [ "$(shown)" = "$3" ] || { echo "the message was not shown once $1"; cat "$work/out.txt"; exit 1; }
}

wait_for_menus

# Instant Action: left column, top row; Select; Race.
click 0.3464 0.694
click 0.5 0.794
click 0.3464 0.84
# The pointer off the buttons, so none of them is lit as hovered.
to 0.95 0.05
expect_main_menu_back "after Race with a missing level" instant 1

# Circuit: left column, middle row; Select; the round pause's Race.
click 0.3464 0.79
click 0.5 0.794
click 0.2952 0.885
to 0.95 0.05
expect_main_menu_back "after the circuit's first race with a missing level" circuit 2

# Exit, bottom right of the main menu.
click 0.6536 0.886
expect_clean_exit Exit
