# Sourced by the scripts that play a networked DeathMatch between real game
# processes on this machine (arguments of the script: the game binary and the
# run folder). Each game gets an X display of its own; a joiner also gets a
# network namespace of its own, linked to this one by a veth pair, so that it
# can take the client's datagram port (the server's port + 1) as a second
# machine would. Without the rights for that (not root, no `ip netns`), the
# joiner runs in this namespace and plays over the stream connection alone;
# $pair_path says which ("datagrams" or "stream only").
#
# start_host NAME / start_joiner NAME   a game with its window and display
# use NAME       the game that to/click/press/snap/... of play_menus.sh act on
#                (its screenshots kept as "${pair_shots:-deathmatch_pair}_NAME_...")
# menu_click MENU BUTTON   a click on a button, found by name in the menu files
# host_deathmatch PORT [QUARTERS] [MINUTES] [alone]   through the menus:
#                          DeathMatch, a character, Host, the port, rounds of
#                          MINUTES (1) minutes less QUARTERS quarter minutes,
#                          no computer drivers when "alone", Start
# join_deathmatch ADDRESS PORT [NEXT]   through the menus: DeathMatch, the
#                          character NEXT (1) places on, Join, By address,
#                          address, port, Connect
# join_walk ADDRESS PORT [NEXT]   the same up to Connect, which is not clicked
#                          (`join_connect` clicks it)
# beside NAME COMMAND...   COMMAND (a walk through the menus) on game NAME in
#                          the background while the script goes on with
#                          another game; `beside_done NAME` waits for it and
#                          ends the script if it failed
# pair_rss NAME  the game's resident memory in kB
# silence_given_up NAME PATTERN MIN MAX   waits for the game's line saying it
#                gave a silent connection up, and checks the silence it counted
# next_line NAME PATTERN [AFTER] / silence_within NAME LINE MIN MAX   its parts
# screens CHECK SHOT...   deathmatch_screens.py's CHECK on screenshots
# await_waiting SHOT SECONDS PLACE   looks (as shot SHOT, for SECONDS but at
#                          least two minutes) until the game in use waits to
#                          spawn in PLACE ("the arena"), or ends the script
# board_lists SHOT N   holds Tab on the game in use until its scoreboard is
#                      drawn (shot as SHOT) and passes when it lists N players
# await_board GAME SHOT N FAULT   looks (Tab held, again and again for up to
#                      a minute and a half) until the board of GAME lists N
#                      players, or ends the script saying FAULT
# play_round [CHECK]   both players spawn (boost), crash and spawn again until
#                      the round is over and the two boards (board_host,
#                      board_joiner) tell the same story; the script ends if
#                      they never do. CHECK (a command) runs at each look.
# pair_alone_match QUARTERS MINUTES [LATE]   "host" and "joiner" (in a
#                      namespace of its own, or the script ends) started; the
#                      host hosts on a free $port without computer drivers,
#                      the joiner joins, and both wait to spawn in the arena.
#                      With LATE, a third game of that name starts too and
#                      walks to the join beside them (`beside_done LATE` and
#                      `join_connect` bring it in)
# On exit every game, display, namespace and scratch folder goes.

pair_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
binary=$(readlink -f "$1")
rundir=$(readlink -f "$2")
work=$(mktemp -d)
shots="$rundir/../e2e_shots"
mkdir -p "$shots"

declare -A game_pid game_display game_xvfb game_wid game_out beside_pid
pair_namespaces=()
pair_links=()
# A subnet per run, so two runs side by side never share one.
pair_net="10.$((16 + $$ % 200)).$(( ($$ / 200) % 250 ))"
pair_path=""

pair_cleanup() {
  local name
  # A walk still going beside (the script ended early) goes first.
  for name in "${!beside_pid[@]}"; do kill "${beside_pid[$name]}" 2>/dev/null || true; done
  for name in "${!game_pid[@]}"; do kill "${game_pid[$name]}" 2>/dev/null || true; done
  # A game that does not end when asked (one stuck in a step) is stopped.
  for name in "${!game_pid[@]}"; do
    for _ in $(seq 1 50); do
      kill -0 "${game_pid[$name]}" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "${game_pid[$name]}" 2>/dev/null || true
    wait "${game_pid[$name]}" 2>/dev/null || true
  done
  for name in "${!game_xvfb[@]}"; do kill "${game_xvfb[$name]}" 2>/dev/null || true; done
  for name in "${pair_links[@]}"; do ip link del "$name" 2>/dev/null || true; done
  for name in "${pair_namespaces[@]}"; do ip netns del "$name" 2>/dev/null || true; done
  rm -rf "$work"
}
trap pair_cleanup EXIT
# A script stopped from outside (a test's time limit) still cleans up.
trap 'exit 143' TERM INT

# Whether a joiner can have a namespace of its own here.
pair_can_isolate() {
  [ "$(id -u)" -eq 0 ] && command -v ip > /dev/null && ip netns add "brind_probe_$$" 2> /dev/null &&
    ip netns del "brind_probe_$$"
}

# A namespace for the joiner numbered $1 (its name in $pair_ns), linked to
# this one: this side is $pair_net.(4n+1), the joiner's side $pair_net.(4n+2).
# Not run in a subshell: the lists of what to remove at the end are kept here.
pair_namespace() {
  local n=$1 here="bh$$_$1" there="bj$$_$1"
  pair_ns="brind_$$_$1"
  ip netns add "$pair_ns"
  pair_namespaces+=("$pair_ns")
  ip link add "$here" type veth peer name "$there"
  pair_links+=("$here")
  ip link set "$there" netns "$pair_ns"
  ip addr add "$pair_net.$((4 * n + 1))/30" dev "$here"
  ip link set "$here" up
  ip netns exec "$pair_ns" ip addr add "$pair_net.$((4 * n + 2))/30" dev "$there"
  ip netns exec "$pair_ns" ip link set "$there" up
  ip netns exec "$pair_ns" ip link set lo up
}

# An X display of its own for game $1 (its number in game_display), kept
# serving when its last client leaves (see start_game.sh).
pair_display() {
  local name=$1 fd_file="$work/display_$1"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3> "$fd_file" 2> /dev/null &
  game_xvfb[$name]=$!
  for _ in $(seq 1 100); do
    [ -s "$fd_file" ] && break
    sleep 0.1
  done
  game_display[$name]=":$(head -n 1 "$fd_file")"
}

# Starts game $1 on its display, in namespace $2 when given.
pair_start() {
  local name=$1 ns=${2:-}
  pair_display "$name"
  game_out[$name]="$work/$name.out"
  local run=()
  [ -n "$ns" ] && run=(ip netns exec "$ns")
  # Memory errors only: LeakSanitizer's exit-time scan of the whole game
  # (GL driver threads and all) sometimes crashes its own tracer.
  (cd "$rundir" && DISPLAY="${game_display[$name]}" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" BRIND_NO_MSGBOX=1 ALSOFT_DRIVERS=null \
    exec "${run[@]}" "$binary" > "${game_out[$name]}" 2>&1) &
  game_pid[$name]=$!
  local wid=""
  for _ in $(seq 1 150); do
    wid=$(DISPLAY="${game_display[$name]}" xdotool search --all --name '^Brindlemoor$' 2> /dev/null | head -n 1 || true)
    [ -n "$wid" ] && break
    kill -0 "${game_pid[$name]}" 2> /dev/null || { echo "$name ended before its window opened:"; cat "${game_out[$name]}"; exit 1; }
    sleep 0.1
  done
  [ -n "$wid" ] || { echo "no window for $name"; exit 1; }
  game_wid[$name]=$wid
}

start_host() { pair_start "$1"; }

start_joiner() {
  local name=$1 ns=""
  if pair_can_isolate; then
    pair_namespace "${#pair_namespaces[@]}"
    ns=$pair_ns
    pair_path="datagrams"
  else
    pair_path="stream only"
  fi
  pair_start "$name" "$ns"
}

# The address this namespace has on joiner $1's link.
pair_host_address() {
  if [ "$pair_path" = "datagrams" ]; then echo "$pair_net.$((4 * $1 + 1))"; else echo "127.0.0.1"; fi
}

use() {
  current=$1
  export DISPLAY="${game_display[$1]}"
  wid=${game_wid[$1]}
  pid=${game_pid[$1]}
  shot_prefix="${pair_shots:-deathmatch_pair}_$1"
  read -r sw sh <<< "$(xdotool getwindowgeometry --shell "$wid" | awk -F= '/^WIDTH/ {w=$2} /^HEIGHT/ {h=$2} END {print w, h}')"
}

alive() {
  local name
  for name in "${!game_pid[@]}"; do
    kill -0 "${game_pid[$name]}" 2> /dev/null || { echo "$name ended $1:"; tail -n 40 "${game_out[$name]}"; exit 1; }
  done
}

# The connections to the host's port, one client address a line.
conns() { ss -Htn state established "( sport = :$port )" | awk '{ print $4 }' | sort; }

# Waits (up to $2 looks a quarter of a second apart) until both games are
# connected to the next round's server: two connections to the host's port,
# none of them one of the round's before, $1. Leaves them in $now.
await_next_round_server() {
  local i
  for i in $(seq 1 "$2"); do
    now=$(conns)
    if [ "$(echo "$now" | grep -c .)" -eq 2 ] && [ -z "$(comm -12 <(echo "$1") <(echo "$now"))" ]; then
      return 0
    fi
    alive "while the next round began"
    sleep 0.25
  done
  return 1
}

# Button $3 of menu $2 in the menu file $1: its rectangle in window
# fractions (x y w h) and its picture.
menu_button() {
  python3 - "$rundir/$1" "$2" "$3" <<'EOF'
import re, sys
path, menu, button = sys.argv[1:]
text = open(path).read()
def field(tag, name):
    m = re.search(r"name=%s\b[^>]*?texName=(\S+)[^>]*?X=([\d.]+)\s+Y=([\d.]+)\s+W=([\d.]+)\s+H=([\d.]+)" % re.escape(name), tag)
    return (m.group(1),) + tuple(map(float, m.groups()[1:])) if m else None
block = re.search(r"<MENU> name=%s\b.*?</MENU>" % re.escape(menu), text, re.S)
if not block:
    sys.exit("no menu %s in %s" % (menu, path))
_, mx, my, mw, mh = field(block.group(0).split("\n")[0], menu)
b = field(block.group(0), button)
if not b:
    sys.exit("no button %s in menu %s" % (button, menu))
texture, bx, by, bw, bh = b
print("%.4f %.4f %.4f %.4f %s" % (mx + bx * mw, my + by * mh, bw * mw, bh * mh, texture))
EOF
}

# A click on button $2 of menu $1; a plain button is first waited for (up to
# a minute) until its face is lit (a busy machine brings a screen up late).
menu_click() {
  local file=menu.txt x y w h texture
  case "$1" in Change*) file=menu2.txt ;; esac
  read -r x y w h texture <<< "$(menu_button "$file" "$1" "$2")"
  if [ "$texture" = "Button.png" ]; then
    local r b lit=0 until=$((SECONDS + 60))
    while [ "$SECONDS" -lt "$until" ]; do
      snap "$1"
      read -r r b <<< "$(red_blue "$1" "$x" "$y" "$w" "$h")"
      # Lit blue, or orange under the pointer.
      if { [ "$b" -gt $((r + 30)) ] && [ "$r" -gt 30 ]; } || { [ "$r" -gt $((b + 30)) ] && [ "$r" -gt 100 ]; }; then
        lit=1
        break
      fi
      alive "while waiting for $1 $2"
      sleep 0.5
    done
    [ "$lit" -eq 1 ] || { echo "no face of $1 $2 at $x,$y (red $r blue $b)"; exit 1; }
  fi
  click "$(awk -v a="$x" -v w="$w" 'BEGIN { print a + w / 2 }')" "$(awk -v a="$y" -v h="$h" 'BEGIN { print a + h / 2 }')"
  alive "after $1 $2"
}

# Types $2 into dialog $1 over what it held, and enters it.
dialog_enter() {
  # shellcheck disable=SC2046
  xdotool key --window "$wid" --delay 10 $(printf 'BackSpace %.0s' $(seq 1 32))
  xdotool type --window "$wid" --delay 20 "$2"
  sleep 0.1
  menu_click "$1" Enter
}

host_deathmatch() {
  menu_click MainMenu DeathMatch
  menu_click Character SelectChar
  menu_click DeathMatchHostJoin HostOpt
  menu_click DeathMatchHostOpt ChangePortNumber
  dialog_enter ChangePort "$1"
  # Five minutes to begin with: all but ${3:-1} off, then the quarters.
  for _ in $(seq 1 $((5 - ${3:-1}))); do menu_click DeathMatchHostOpt LowerTimeMin; done
  for _ in $(seq 1 "${2:-0}"); do menu_click DeathMatchHostOpt LowerTime; done
  [ "${4:-}" = alone ] && menu_click DeathMatchHostOpt AllowAI
  snap options
  menu_click DeathMatchHostOpt StartHostGame
}

join_walk() {
  menu_click MainMenu DeathMatch
  # Another character than the host's, in another colour.
  for _ in $(seq 1 "${3:-1}"); do menu_click Character NextChar; done
  menu_click Character SelectChar
  menu_click DeathMatchHostJoin JoinOpt
  menu_click DeathMatchJoinOpt TCPOpt
  menu_click DeathMatchTCPOpt ChangeIPAddress
  dialog_enter ChangeIP "$1"
  menu_click DeathMatchTCPOpt ChangeCPortNumber
  dialog_enter ChangeCPort "$2"
  snap join
}
join_connect() { menu_click DeathMatchTCPOpt ConnectIP; }
join_deathmatch() {
  join_walk "$@"
  join_connect
}

# A walk through the menus of one game while the script drives another: each
# game has a display of its own, and the walk a scratch folder of its own
# for its shots. What it says is told when it is waited for.
beside() {
  local name=$1
  shift
  mkdir -p "$work/beside_$name"
  (
    use "$name"
    work="$work/beside_$name"
    "$@"
  ) > "$work/beside_$name.out" 2>&1 &
  beside_pid[$name]=$!
}
beside_done() {
  local status=0
  wait "${beside_pid[$1]}" || status=$?
  cat "$work/beside_$1.out"
  [ "$status" -eq 0 ] || { echo "the walk through the menus of $1 failed"; exit 1; }
}

pair_rss() { awk '/^VmRSS:/ { print $2 }' "/proc/${game_pid[$1]}/status"; }

# Waits (up to a minute and a half) for the line of game $1 matching $2
# that comes after the first $3 (0 when not given) such lines, and prints
# it; prints why not and fails when none came.
next_line() {
  local line="" until=$((SECONDS + 90))
  while [ "$SECONDS" -lt "$until" ]; do
    line=$(grep -E "$2" "${game_out[$1]}" | sed -n "$((${3:-0} + 1))p" || true)
    [ -n "$line" ] && { echo "$line"; return 0; }
    alive "while waiting for $1 to give up a silent connection" || return 1
    sleep 0.25
  done
  echo "$1 never gave up the silent connection"
  return 1
}

# Checks the silence that game $1 counted in its line $2 giving a connection
# up ("... nothing heard ... for 8.0 s"), which the game measures itself
# whatever the machine's load: at least $3 s and less than $4 s.
silence_within() {
  local seconds
  seconds=$(echo "$2" | sed -n 's/.* for \([0-9.]*\) s$/\1/p')
  awk -v t="$seconds" -v lo="$3" -v hi="$4" 'BEGIN { exit !(t >= lo && t < hi) }' ||
    { echo "$1 gave up after $seconds s of silence, not between $3 and $4"; exit 1; }
}

# Waits for game $1 to write that it gave a connection up for silence, in
# a line matching $2 ("net: client: lost: nothing heard" and the like), and
# checks the silence it counted (silence_within $3 $4). Prints the line.
silence_given_up() {
  local line
  line=$(next_line "$1" "$2") || { echo "$line"; exit 1; }
  echo "$1: $line"
  silence_within "$1" "$line" "$3" "$4"
}

screens() { python3 "$pair_dir/deathmatch_screens.py" "$@"; }

# (snap is play_menus.sh's, sourced after this file.)
await_waiting() {
  # At least two minutes: an arena loads slowly on a busy machine.
  local shot=$1 place=$3 until=$((SECONDS + ($2 > 120 ? $2 : 120)))
  while [ "$SECONDS" -lt "$until" ]; do
    snap "$shot"
    screens waiting "$work/$shot.png" > /dev/null && break
    alive "on the way into $place"
    sleep 0.5
  done
  screens waiting "$work/$shot.png" || { echo "$current is not in $place"; exit 1; }
}

board_lists() {
  # Tab is held until the board is drawn: a busy machine may take seconds
  # over the frame that shows it.
  xdotool keydown --window "$wid" Tab
  local up=1 until=$((SECONDS + 20))
  while [ "$SECONDS" -lt "$until" ]; do
    snap "$1"
    screens rows "$work/$1.png" "$2" > "$work/$1.txt" && { up=0; break; }
    grep -q "no scoreboard" "$work/$1.txt" || break
    alive "while Tab was held on $current"
  done
  xdotool keyup --window "$wid" Tab
  [ "$up" -eq 0 ] || screens rows "$work/$1.png" "$2" > "$work/$1.txt"
}

await_board() {
  local listed=0 until=$((SECONDS + 90))
  use "$1"
  while [ "$SECONDS" -lt "$until" ]; do
    if board_lists "$2" "$3"; then listed=1; break; fi
    alive "while looking at the board of $1"
    sleep 0.25
  done
  cat "$work/$2.txt"
  [ "$listed" -eq 1 ] || { echo "$4"; exit 1; }
}

play_round() {
  local same=0 name
  for _ in $(seq 1 300); do
    for name in host joiner; do
      use "$name"
      key_hold=0.1 key_settle=0.02 press Up
    done
    use host
    snap board_host
    use joiner
    snap board_joiner
    if screens board "$work/board_host.png" "$work/board_joiner.png" "${pair_path% only}" > "$work/board.txt"; then
      same=1
      break
    fi
    alive "during the round"
    [ -z "${1:-}" ] || "$1"
  done
  cat "$work/board.txt"
  [ "$same" -eq 1 ] || { echo "the two scoreboards never agreed"; exit 1; }
}

pair_alone_match() {
  pair_can_isolate || { echo "a link to cut needs a network namespace (root and ip netns)"; exit 1; }
  start_host host
  start_joiner joiner
  [ -z "${3:-}" ] || start_joiner "$3"
  port=$(pair_free_port)
  beside joiner walk_to_join "$(pair_host_address 0)" "$port"
  [ -z "${3:-}" ] || beside "$3" walk_to_join "$(pair_host_address 1)" "$port" 2
  use host
  wait_for_menus
  host_deathmatch "$port" "$1" "$2" alone
  beside_done joiner
  use joiner
  join_connect
  local name
  for name in host joiner; do
    use "$name"
    await_waiting arena 60 "the arena"
  done
}

# The main menu after loading, then join_walk's arguments.
walk_to_join() {
  wait_for_menus
  join_walk "$@"
}

# A free TCP port P with P and P + 1 free for datagrams too.
pair_free_port() {
  python3 - <<'EOF'
import socket
for _ in range(50):
    t = socket.socket(); t.bind(("", 0)); p = t.getsockname()[1]
    try:
        u1 = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); u1.bind(("", p))
        u2 = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); u2.bind(("", p + 1))
    except OSError:
        continue
    print(p)
    break
EOF
}
