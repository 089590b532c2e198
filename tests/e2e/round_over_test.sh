#!/usr/bin/env bash
# A DeathMatch round that runs out, in the real game: hosted alone, with no
# computer drivers and a short match time, the player spawns and circles
# until the clock runs out, and "Loading next level..." comes up under the
# scoreboard. By then what belonged to the finished round is gone (no gauge
# along the bottom, no clock at the top), the status line stands in the
# middle and the scoreboard's headers stand apart.
# Arguments: the game binary and the run folder.
set -euo pipefail
source "$(dirname "$0")/start_game.sh"
shot_prefix=round_over
key_hold=0.2
key_settle=0.2
source "$(dirname "$0")/play_menus.sh"

# The status line, pale yellow (255, 255, 128), below the scoreboard's panel.
status_share() { share "$1" 0.1 0.81 0.8 0.06 '(r>0.8 && g>0.8 && b>0.35 && b<0.7)'; }
# The scoreboard's header texts, light grey over its panel.
board_share() { share "$1" 0.1 0.235 0.8 0.05 '(r>0.85 && g>0.85 && b>0.85)'; }
# The armour gauge's green and the flux gauge's orange along the bottom.
gauges_share() {
  awk -v a="$(share "$1" 0.02 0.87 0.3 0.05 '(g>0.6 && r<0.5 && b<0.5)')" \
      -v f="$(share "$1" 0.68 0.93 0.3 0.05 '(r>0.8 && g>0.35 && g<0.8 && b<0.3)')" 'BEGIN { print a + f }'
}
# The clock's digits in their plate at the top: red at the end, grey before.
clock_share() { share "$1" 0.44 0.01 0.12 0.08 '(r>0.6 && ((g<0.5 && b<0.5) || (g>0.6 && b>0.6)))'; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

wait_for_menus
source "$(dirname "$0")/screen_checks.sh"

# Main menu: DeathMatch; the character's Select; "Host a game".
click 0.3464 0.886
click 0.5 0.794
click 0.5 0.516
# A port nothing listens on, typed over the old one in the port dialog once
# it takes typed text.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
click 0.6024 0.7607
look_until port_dialog "the port dialog" check_panel port_dialog 0.25 0.35 0.5 0.3
for _ in 1 2 3 4 5 6; do press BackSpace; done
xdotool type --delay 150 "$port"
sleep 0.3
click 0.385 0.587
# The match time from 05:00 down to 00:30 (four minutes, then two
# quarters), and no computer drivers: the host alone ends the round as soon
# as its clock runs out.
for _ in 1 2 3 4; do click 0.436 0.8355; done
for _ in 1 2; do click 0.5064 0.8355; done
click 0.3144 0.9222
snap options
click 0.5448 0.922

# Spawned as soon as the game asks for it and held in a turn, the vehicle
# circles clear of every wall (its trail stays only while it boosts).
asked() { above "$(status_share "$1")" 0.005; }
boarded() { above "$(board_share "$1")" 0.01; }
spawn_asked() { asked "$1" && ! boarded "$1"; }
# The status line under the board at a round's end, "Loading next
# level...", is narrower than a death's "Press BOOST to spawn" and "Round
# has completed!" (a fifth of the width or more).
loading_line() {
  local left right
  read -r left right <<< "$(yellow_span "$1" 0.81 0.06)"
  awk -v l="$left" -v r="$right" 'BEGIN { exit !(r - l > 0.1 && r - l < 0.195) }'
}
look_until spawn "the game's call to spawn" asked spawn
press Up
pressed=$SECONDS
xdotool keydown Left

# Looks for the scoreboard with "Loading next level...": the round is over.
# The look before must show the gauges: the player was driving as the round
# ended, so the finished round had a HUD to take away. Should the game ask
# for a spawn again after the player drove (a death), or still ask seconds
# after Up (a busy machine can lose a key), Up is pressed again; a round
# that ended before the player drove again tells nothing, and the next
# round's end is looked for.
found=""
driving=""
drove=""
rounds=1
start=$SECONDS
while [ $((SECONDS - start)) -lt $((e2e_wait + 30)) ]; do
  alive "while the round ran"
  snap look
  # The status line's share is read once a look: each read takes a second
  # or more on a loaded machine.
  status_up=""
  asked look && status_up=1
  if [ -n "$status_up" ] && boarded look && loading_line look; then
    [ -z "$driving" ] || { found=1; break; }
    [ "$rounds" -lt 3 ] || break
    echo "round $rounds ended while the player was not driving: the next one is played"
    cp "$work/look.png" "$shots/${shot_prefix}_ended_$rounds.png"
    rounds=$((rounds + 1))
    look_until spawn "the next round's call to spawn" spawn_asked spawn
    press Up
    pressed=$SECONDS
    drove=""
    start=$SECONDS
  elif [ -n "$status_up" ] && { [ -n "$drove" ] || [ $((SECONDS - pressed)) -ge 3 ]; }; then
    echo "asked to spawn again at ${SECONDS}s (status $(status_share look), board $(board_share look); $shots/${shot_prefix}_asked_$SECONDS.png)"
    cp "$work/look.png" "$shots/${shot_prefix}_asked_$SECONDS.png"
    press Up
    pressed=$SECONDS
    drove=""
  fi
  driving=""
  above "$(gauges_share look)" 0.02 && driving=1 drove=1
  sleep 0.2
done
xdotool keyup Left
[ -n "$found" ] || { echo "no \"Loading next level...\" with the scoreboard came while the player drove (the last look: $shots/${shot_prefix}_look.png)"; exit 1; }
cp "$work/look.png" "$work/between.png"
cp "$work/look.png" "$shots/${shot_prefix}_between.png"

gauges=$(gauges_share between)
clock=$(clock_share between)
echo "between rounds: gauge pixels $gauges, clock pixels $clock"
above "$gauges" 0.005 && { echo "the finished round's gauges are still up"; exit 1; }
above "$clock" 0.005 && { echo "the finished round's clock is still up"; exit 1; }

# The status line in the middle: as far from the left edge as from the right.
read -r left right <<< "$(yellow_span between 0.81 0.06)"
echo "status line from $left to $right"
awk -v l="$left" -v r="$right" 'BEGIN { m = (l + r) / 2; exit !(m > 0.48 && m < 0.52) }' ||
  { echo "the status line is not centred"; exit 1; }

# "Deaths" ends before "Ping" begins (at 0.82): the strip before it is clear.
gap=$(share between 0.806 0.235 0.012 0.05 '(r>0.85 && g>0.85 && b>0.85)')
echo "between the Deaths and Ping headers: $gap"
above "$gap" 0.01 && { echo "the Deaths and Ping headers run together"; exit 1; }
echo "the round's HUD went with it"
