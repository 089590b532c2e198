#!/usr/bin/env bash
# A long DeathMatch between three real game processes on a machine kept busy:
# a host with its computer drivers and one-minute rounds, and two joiners,
# each joiner in a network namespace of its own (see
# tests/e2e/deathmatch_pair.sh), beside more busy loops than the machine has
# cores, while each game's window is captured in turn about once a second
# (as screen recorders and busy desktops do). All three keep spawning and
# crashing round after round for the given time, with every link up the
# whole time, so no connection may end but at a round change. Every round
# each game connects to the round's server anew: the connections are counted
# (the local end of each game's connection to the server's port), and so are
# the round starts seen on each screen (the player waiting to spawn, no
# scoreboard up). At the end it reports, for each game, the rounds it joined
# and was seen to start, its resident memory at the start of the second round
# and at the end, and any report of a sanitizer in its output.
#
# It fails at once when a game shows the connection error screen or writes
# that a connection was lost or dropped; at the end on a sanitizer report, on
# a game that ended, on a joiner that missed a round the host played, or on
# memory that grew by more than a quarter after the first round.
#
# Not part of ./test.sh (it takes minutes). Run it as root on the
# AddressSanitizer build that ./test.sh makes:
#   bench/deathmatch_soak.sh build/asan/run/brindlemoor build/asan/run [seconds, default 300]
# SOAK_BUSY sets the number of busy loops (default: cores + 2; 0 for a quiet
# machine), SOAK_QUARTERS the quarter minutes taken off the one-minute round.
set -euo pipefail
here=$(cd "$(dirname "$0")/../tests/e2e" && pwd)
duration=${3:-300}
busy=${SOAK_BUSY:-$(( $(nproc) + 2 ))}
quarters=${SOAK_QUARTERS:-0}
source "$here/deathmatch_pair.sh" "$1" "$2"
click_settle=0.4
source "$here/play_menus.sh"
games=(host joiner1 joiner2)
declare -A game_ns=([host]="")

# The busy loops, ended with the games (deathmatch_pair.sh's own clean-up
# runs after them).
busy_pids=()
for _ in $(seq 1 "$busy"); do
  (while :; do :; done) &
  busy_pids+=($!)
done
trap 'kill "${busy_pids[@]}" 2> /dev/null || true; pair_cleanup' EXIT
echo "$busy busy loops beside the games on $(nproc) cores"

# A connection that broke, as the games themselves tell it: one ended at a
# round change reads as closed by one side or the other, never as lost.
connection_faults() {
  grep -h -E '^net: .*: lost: ' "${game_out[@]}" || true
}

start_host host
start_joiner joiner1
game_ns[joiner1]=$pair_ns
start_joiner joiner2
game_ns[joiner2]=$pair_ns
[ "$pair_path" = "datagrams" ] || { echo "the soak needs a namespace for each joiner (run it as root)"; exit 1; }
for name in "${games[@]}"; do
  use "$name"
  wait_for_menus
done

port=$(pair_free_port)
use host
host_deathmatch "$port" "$quarters"
use joiner1
join_deathmatch "$(pair_host_address 0)" "$port" 1
use joiner2
join_deathmatch "$(pair_host_address 1)" "$port" 2

# The local port of game $1's connection to the server, or nothing.
connection() {
  local run=()
  [ -n "${game_ns[$1]}" ] && run=(ip netns exec "${game_ns[$1]}")
  "${run[@]}" ss -Htn state established "( dport = :$port )" | awk '{ split($3, a, ":"); print a[2]; exit }'
}

declare -A joined seen waiting last second_rss
for name in "${games[@]}"; do
  joined[$name]=0
  seen[$name]=0
  waiting[$name]=0
  last[$name]=""
done
start=$SECONDS
look=0
while [ $((SECONDS - start)) -lt "$duration" ]; do
  alive "during the soak"
  look=$((look + 1))
  for name in "${games[@]}"; do
    local_port=$(connection "$name")
    if [ -n "$local_port" ] && [ "$local_port" != "${last[$name]}" ]; then
      last[$name]=$local_port
      joined[$name]=$((${joined[$name]} + 1))
      echo "$((SECONDS - start)) s: $name joins round ${joined[$name]} (RSS $(pair_rss "$name") kB)"
      # Memory is measured from the start of the second round on: the first
      # round loaded what every later one uses.
      [ "${joined[$name]}" -eq 2 ] && second_rss[$name]=$(pair_rss "$name")
    fi
    use "$name"
    snap look
    if error_shown look; then
      echo "$((SECONDS - start)) s: $name shows the connection error screen with every link up"
      cp "$work/look.png" "$shots/soak_lost_$name.png"
      for other in "${games[@]}"; do echo "== $other"; grep -E '^net: ' "${game_out[$other]}" | tail -n 20 || true; done
      exit 1
    fi
    faults=$(connection_faults)
    if [ -n "$faults" ]; then
      echo "$((SECONDS - start)) s: a connection ended with every link up:"
      echo "$faults"
      exit 1
    fi
    if screens waiting "$work/look.png" > /dev/null; then
      waiting[$name]=$((${waiting[$name]} + 1))
      # Seen twice running: a single look can catch the moment between a
      # death and the scoreboard coming up.
      [ "${waiting[$name]}" -eq 2 ] && seen[$name]=$((${seen[$name]} + 1))
      # Spawn after a few looks at the waiting screen.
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
  echo "$name: rounds joined ${joined[$name]}, round starts seen ${seen[$name]}," \
    "RSS at round 2 ${second_rss[$name]:-?} kB, at the end $rss kB, sanitizer reports $reports"
  [ "$reports" -eq 0 ] || { grep -E -A20 'ERROR: |runtime error:' "${game_out[$name]}" | head -60; status=1; }
  # How each connection of the game ended, as it told it.
  grep -E '^net: ' "${game_out[$name]}" | sed -E 's/[0-9]+[.][0-9] s/N s/; s/slot [0-9]/slot N/' | sort | uniq -c |
    sed "s/^/  $name: /" || true
  if [ -n "${second_rss[$name]:-}" ] && [ "$rss" -gt $((${second_rss[$name]} * 5 / 4)) ]; then
    echo "$name: memory grew by more than a quarter"
    status=1
  fi
done
[ "${joined[host]}" -ge 3 ] || { echo "fewer than three rounds in the time"; status=1; }
for name in joiner1 joiner2; do
  # A joiner arrives during the first round; after that it must be in every
  # round the host starts.
  [ "${joined[$name]}" -ge $((${joined[host]} - 1)) ] || { echo "$name missed rounds"; status=1; }
done
exit $status
