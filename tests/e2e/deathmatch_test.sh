#!/usr/bin/env bash
# Hosting a DeathMatch in the real game: main menu -> DeathMatch -> character
# -> Host -> a port typed into the port dialog -> Start. The screen then shows
# the arena, and a second player connecting to that port is given the second
# slot of the hosted game.
# Arguments: the game binary and the run folder.
set -euo pipefail
source "$(dirname "$0")/start_game.sh"
shot_prefix=deathmatch
key_hold=0.2
key_settle=0.2
source "$(dirname "$0")/play_menus.sh"

wait_for_menus

# Main menu: DeathMatch, bottom left; the character's Select.
click 0.3464 0.886
alive "after DeathMatch"
click 0.5 0.794
alive "after the character was chosen"
snap hostjoin
# Host or join (0.3,0.3 sized 0.4 x 0.4): "Host a game" is the second button.
expect_button hostjoin 0.34 0.492 0.32 0.048
click 0.5 0.516
alive "after Host"
snap options
# Host options (0.18,0.64 sized 0.64 x 0.34): the port button and Start.
expect_button options 0.4 0.732 0.397 0.058
expect_button options 0.4488 0.888 0.192 0.068

# A port nothing listens on, typed into the port dialog over the old one.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
click 0.6024 0.7607
alive "after the port dialog opened"
for _ in 1 2 3 4 5 6; do press BackSpace; done
xdotool type --delay 150 "$port"
sleep 0.3
snap dialog
click 0.385 0.587
alive "after the port was entered"
snap options2
click 0.5448 0.922
alive "when the game was hosted"

sleep 6
alive "in the hosted game"
snap game
# The arena's night sky is blue-green, the menus' backdrop purple.
read -r r g b <<< "$(rgb game 0.01 0.01 0.05 0.07)"
echo "game sky: $r $g $b"
[ "$g" -gt "$r" ] || { echo "the menus are still up after Start"; exit 1; }

# A second player: the handshake gives it slot 1 (the host has slot 0).
python3 - "$port" <<'EOF'
import socket, struct, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=5)
data = b""
while len(data) < 16:
    chunk = s.recv(16 - len(data))
    if not chunk:
        break
    data += chunk
if len(data) < 16:
    sys.exit("the hosted game sent no handshake")
_, kind, size, slot = struct.unpack("<IiiI", data)
print("handshake: type %d, slot %d" % (kind, slot))
if kind != 1004 or size != 4 or slot != 1:
    sys.exit("not a second slot of the hosted game")
EOF
alive "after a second player connected"
