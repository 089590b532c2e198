#!/usr/bin/env bash
# A long DeathMatch between three real game processes: a host with its
# computer drivers and two joiners, each joiner in a network namespace of its
# own (see tests/e2e/deathmatch_pair.sh). All three keep spawning and crashing
# round after round for the given time; every few seconds their screens are
# read. At the end it reports, for each game, the rounds it was seen to start,
# its resident memory after the first round and at the end, and any report of
# a sanitizer in its output; it fails on a sanitizer report, on a game that
# ended, on a joiner that missed rounds the host started, or on memory that
# grew by more than a quarter after the first round.
#
# Not part of ./test.sh. Run it on the AddressSanitizer build:
#   tests/soak/deathmatch_soak.sh build/asan/run/brindlemoor build/asan/run [seconds, default 600]
set -euo pipefail
here=$(cd "$(dirname "$0")/../e2e" && pwd)
duration=${3:-600}
source "$here/deathmatch_pair.sh" "$1" "$2"
click_settle=0.4
source "$here/play_menus.sh"
screens() { python3 "$here/deathmatch_screens.py" "$@"; }
games=(host joiner1 joiner2)

start_host host
start_joiner joiner1
start_joiner joiner2
echo "the joiners play over: $pair_path"
for name in "${games[@]}"; do
  use "$name"
  wait_for_menus
done

port=$(pair_free_port)
use host
# Half-minute rounds: more of them in the time.
host_deathmatch "$port" 2
use joiner1
join_deathmatch "$(pair_host_address 0)" "$port" 1
use joiner2
join_deathmatch "$(pair_host_address 1)" "$port" 2

# A round is seen to start when a game waits to spawn with no scoreboard up
# (after a death in a round the board is up); its players are then let wait
# a little before they spawn, so that the next looks see it.
declare -A rounds waiting first_rss
for name in "${games[@]}"; do
  rounds[$name]=0
  waiting[$name]=0
done
start=$SECONDS
look=0
while [ $((SECONDS - start)) -lt "$duration" ]; do
  alive "during the soak"
  look=$((look + 1))
  for name in "${games[@]}"; do
    use "$name"
    snap look
    if screens waiting "$work/look.png" > /dev/null; then
      # Seen twice running: a single look can catch the moment between a
      # death and the scoreboard coming up.
      if [ "${waiting[$name]}" -eq 1 ]; then
        rounds[$name]=$((${rounds[$name]} + 1))
        echo "$((SECONDS - start)) s: $name starts round ${rounds[$name]} (RSS $(pair_rss "$name") kB)"
        # Memory is measured from the start of the second round on: the
        # first round loaded what every later one uses.
        [ "${rounds[$name]}" -eq 2 ] && first_rss[$name]=$(pair_rss "$name")
      fi
      waiting[$name]=$((${waiting[$name]} + 1))
      # Spawn after two looks at the waiting screen.
      [ "${waiting[$name]}" -ge 3 ] && key_hold=0.1 key_settle=0.02 press Up
    else
      waiting[$name]=0
      # Dead or alive: boost, which respawns the dead while the round lasts.
      [ $((look % 3)) -eq 0 ] && key_hold=0.1 key_settle=0.02 press Up
    fi
  done
done

status=0
echo "== after $((SECONDS - start)) s"
for name in "${games[@]}"; do
  rss=$(pair_rss "$name")
  reports=$(grep -c -E 'ERROR: (Address|Leak|Thread)Sanitizer|runtime error:' "${game_out[$name]}" || true)
  echo "$name: rounds started ${rounds[$name]}, RSS after round 1 ${first_rss[$name]:-?} kB, at the end $rss kB, sanitizer reports $reports"
  [ "$reports" -eq 0 ] || { grep -E -A20 'ERROR: |runtime error:' "${game_out[$name]}" | head -60; status=1; }
  if [ -n "${first_rss[$name]:-}" ] && [ "$rss" -gt $((${first_rss[$name]} * 5 / 4)) ]; then
    echo "$name: memory grew by more than a quarter"
    status=1
  fi
done
[ "${rounds[host]}" -ge 3 ] || { echo "fewer than three rounds in the time"; status=1; }
for name in joiner1 joiner2; do
  # A joiner arrives during the first round or two; after that it must be in
  # every round the host starts.
  [ "${rounds[$name]}" -ge $((${rounds[host]} - 2)) ] || { echo "$name missed rounds"; status=1; }
done
exit $status
