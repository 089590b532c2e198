#!/usr/bin/env bash
# A player who joins a DeathMatch with a character one of the host's
# computer drivers drives, between two real game processes (the host with
# its seven drivers, and a joiner in a network namespace of its own). The
# host's board tells which characters its drivers hold, by the colour each
# row's name is written in; the joiner picks one of them on its character
# screen and joins. Then neither board may show two rows of one name, nor
# two rows in one character's colour: the joiner keeps its character, and
# the driver that held it shows another on both screens.
#
# A game full of drivers first lets its newest driver go to make room, and
# that one may hold the very character the joiner chose: then nothing would
# be shown. So the joiner quits to the menus, the game fills up again with
# a driver in the character it left behind, and it joins once more with
# another character an older driver holds, which no driver's going frees.
#
# The host draws its drivers from the run folder's Saved Games as well: a
# custom character another script makes meanwhile could share a colour with
# a built-in one, so this script runs alone with those.
# Arguments: the game binary and the run folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
pair_shots=deathmatch_driver_names
source "$here/deathmatch_pair.sh"
source "$here/play_menus.sh"
source "$here/pause_menu.sh"
source "$here/screen_checks.sh"

# The built-in characters' colours in list order, "R,G,B/R,G,B/...".
colours=$(awk '$1 == "ID" { id = $3 } /COLOR_RED/ { r = $3 } /COLOR_GREEN/ { g = $3 }
  /COLOR_BLUE/ { c[id] = r "," g "," $3; if (id + 1 > n) n = id + 1 }
  END { for (i = 0; i < n; ++i) printf "%s%s", (i ? "/" : ""), c[i]; print "" }' "$rundir/Data/characters.txt")
# The host drives the first character; the joiner's character screen starts
# on it too, and each Next moves one on.
host_character=0

# The characters the board on shot $1 shows, one a line; a row whose colour
# is no built-in character's (a custom one) is left out.
board_characters() { screens characters "$work/$1.png" "$colours" | awk '$2 != "?" { print $2 }'; }

# Both boards, each once it lists the eight players, show each player once.
# Tab shows a player its board once it has been in the race: each spawns
# (boost) first.
both_distinct() {
  local name
  for name in joiner host; do
    use "$name"
    press Up
    await_board "$name" "$1_$name" 8 "the board of $name never listed eight players"
    screens distinct "$work/$1_${name}.png" "$colours" || {
      echo "$name's board shows a player twice ($1): $shots/${pair_shots}_${name}_$1_${name}.png"
      exit 1
    }
  done
}

# The joiner joins with character $1 and waits to spawn in the arena.
join_as() {
  use joiner
  join_deathmatch "$(pair_host_address 0)" "$port" "$1"
  await_waiting "arena_$1" 60 "the arena"
}

start_host host
start_joiner joiner
echo "the joiner plays over: $pair_path"
port=$(pair_free_port)
beside joiner wait_for_menus
use host
wait_for_menus
# Five minutes: two joins and a quit fit in, however busy the machine.
host_deathmatch "$port" 0 5
beside_done joiner
use host
await_waiting arena 60 "the arena"

# A character a driver holds: the first on the host's board but its own.
press Up
await_board host host_before 8 "the host's drivers never all came in"
held=$(board_characters host_before)
first=$(echo "$held" | grep -vx "$host_character" | head -n 1)
[ -n "$first" ] || { echo "no driver on the host's board drives a built-in character"; exit 1; }
echo "the host's board: characters $(echo $held); the joiner takes $first"
join_as "$first"
both_distinct first_join

# The joiner quits; the host's server reads its going, and the game fills
# up again.
use joiner
closed_before=$(grep -c 'server slot [0-7]: closed: ' "${game_out[host]}" || true)
press Escape
expect_paused joiner_paused
menu_click Pause ButtonReturn
expect_main_menu joiner_menus
for _ in $(seq 1 360); do
  [ "$(grep -c 'server slot [0-7]: closed: ' "${game_out[host]}" || true)" -gt "$closed_before" ] && break
  alive "after the joiner's Quit to menus"
  sleep 0.25
done
[ "$(grep -c 'server slot [0-7]: closed: ' "${game_out[host]}" || true)" -gt "$closed_before" ] ||
  { echo "the host never saw the joiner go"; exit 1; }

# Another character an older driver holds: on the board before the quit,
# and now, and neither the host's nor the one the joiner had.
then=$(board_characters first_join_host)
await_board host host_refilled 8 "the host's game never filled up again"
now=$(board_characters host_refilled)
second=$(comm -12 <(echo "$then" | sort) <(echo "$now" | sort) | grep -vx -e "$host_character" -e "$first" | head -n 1)
[ -n "$second" ] || { echo "no character for the second join: then $(echo $then), now $(echo $now)"; exit 1; }
echo "the host's board: characters $(echo $now); the joiner takes $second"
join_as "$second"
both_distinct second_join
alive "at the end"
echo "a joiner in a character a driver held, twice: every player once on both boards ($pair_path)"
