#!/usr/bin/env bash
# The internet server list as a player reads it: a master server of our own
# on loopback lists three games, one with the game's own default name, one
# with the longest name a host can type, in its widest letters. Each row is
# up with its letters, and none runs to the right end of the list box, where
# it would be cut: the server's name, its players and the whole of its
# course stand inside the box.
# Arguments: the game binary and the run folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/local_master.sh"
source "$here/start_game.sh"
shot_prefix=server_rows
source "$here/play_menus.sh"

# Records as the master server sends them; the list shows the last first.
record() {
  printf 'ID=%s\nServerName=%s\nIPAddress=127.0.0.%s\nIPName=host\nPlayers=%s\nMap=%s\nPort=%s\n' "$1" "$2" "$1" "$3" "$4" "$((6500 + $1))"
  printf 'Comment=Version 0.94\nLastlogin=2026-12-12 12:00:00\nMaxPlayers=%s\n' "$5"
}
{
  record 1 "Brindlemoor Server" 2 "Euclidean Space" 8
  record 2 "WWWWWWWWWWWWWWWWWWWWWWWWWWWWW" 8 "Euclidean Space" 8
  record 3 "Moor Racers" 1 "Affine Space" 4
} > "$work/list.txt"
python3 "$here/master_recorder.py" "$master_port" "$work/master.log" "$work/list.txt" &
recorder=$!
trap 'kill "$pid" "$recorder" 2>/dev/null || true; rm -rf "$work"' EXIT

wait_for_menus
# DeathMatch -> Select -> Join -> Internet.
click 0.3464 0.886
click 0.5 0.794
click 0.5 0.436
click 0.5 0.516
alive "on the internet list"

# The list box: from 0.185 to 0.731 across, rows of 0.048 from 0.216 down.
# The rows' letters are white.
letters='(r>0.7 && g>0.7 && b>0.7)'
row_top() { awk -v r="$1" 'BEGIN { print 0.216 + 0.048 * r }'; }
# The answer comes in while the menus run: look until the third row is up
# (up to 20 s on a busy machine).
for _ in $(seq 1 40); do
  snap list
  lit=$(share list 0.185 "$(row_top 2)" 0.5 0.048 "$letters")
  awk -v s="$lit" 'BEGIN { exit !(s > 0.01) }' && break
  sleep 0.5
  alive "waiting for the list"
done
sleep 0.5
snap list

failed=0
for row in 0 1 2; do
  top=$(row_top "$row")
  lit=$(share list 0.185 "$top" 0.5 0.048 "$letters")
  tail_share=$(share list 0.719 "$top" 0.012 0.048 "$letters")
  echo "row $row: letters $lit, at the box's right end $tail_share"
  awk -v s="$lit" 'BEGIN { exit !(s > 0.01) }' || { echo "row $row is not shown"; failed=1; }
  awk -v s="$tail_share" 'BEGIN { exit !(s > 0.003) }' && { echo "row $row runs to the box's edge"; failed=1; }
done
grep -q '^action=list' "$work/master.log" || { echo "the game never asked for the list"; failed=1; }
[ "$failed" = 0 ] || exit 1
echo "every row ends inside the box"
