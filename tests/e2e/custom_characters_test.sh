#!/usr/bin/env bash
# A player's own character in the real game: character selection -> Custom
# -> New, a typed name and the green slider dragged to its end, Create. The
# character's file appears in the saved-games folder with the mixed colour,
# its name comes up on the vehicle panel, and Delete removes the file again.
# Arguments: the game binary and the run folder.
set -euo pipefail
# The run folder is shared with whoever plays from it: only this test's own
# character is touched, and it never outlives the test (nor a killed run's:
# it goes before the game starts).
name="E2E Pilot"
file="Saved Games/$(printf '%s' "$name" | od -An -tx1 | tr -d ' \n').bmor"
before_game='rm -f "$file"'
on_exit='rm -f "$file"'
source "$(dirname "$0")/start_game.sh"
shot_prefix=custom
source "$(dirname "$0")/play_menus.sh"
file="$rundir/$file"

wait_for_menus

# A byte of the saved file, as a number.
byte_at() { od -An -tu1 -j "$1" -N 1 "$file" | tr -d ' '; }

# Main menu: Instant Action; character selection: Custom, bottom right.
click 0.3464 0.694
click 0.7368 0.886
# The list's panel (0.18,0.4 sized 0.64 x 0.54): Select and New buttons.
expect_button list 0.22 0.75 0.2 0.05
expect_button list 0.55 0.75 0.2 0.05

# New, and once its screen (its Create button) is up, which takes typed
# text: the name, and the green slider's thumb dragged to the track's end.
click 0.6536 0.778
expect_button new_screen 0.24 0.76 0.2 0.04
xdotool type --delay 60 "$name"
to 0.281 0.5418
mouse_down
sleep 0.2
xdotool mousemove_relative 60 0
sleep 0.2
xdotool mousemove_relative 300 0
sleep 0.3
xdotool mouseup 1
sleep 0.5
snap new
[ ! -e "$file" ] || { echo "a file before Create"; exit 1; }

# Create: the character's name on the orange banner atop the vehicle panel,
# and the list's buttons back.
banner() {
  local r b
  read -r r b <<< "$(red_blue "$1" 0.03 0.04 0.28 0.04)"
  echo "$1: name banner: red $r blue $b"
  [ "$r" -gt $((b + 30)) ] && button_shown "$1" 0.55 0.75 0.2 0.05
}
click 0.356 0.7736
look_until created "the new character's name on the custom characters' screen" banner created
[ -f "$file" ] || { echo "no saved file for the new character"; ls -la "$rundir/Saved Games"; exit 1; }
size=$(stat -c %s "$file")
echo "saved file: $size bytes, colour $(byte_at 344) $(byte_at 345) $(byte_at 346) $(byte_at 347)"
[ "$size" -eq 488 ] || { echo "the saved file has the wrong size"; exit 1; }
[ "$(byte_at 344)" -eq 255 ] && [ "$(byte_at 345)" -eq 5 ] && [ "$(byte_at 346)" -eq 255 ] ||
  { echo "the saved colour is not the one mixed"; exit 1; }

# Delete (bottom left of the list's panel) takes the only row, and its file.
click 0.3464 0.8806
await_gone "$file" "the deleted character's file"
echo "created, saved and deleted"
