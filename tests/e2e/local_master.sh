# Sourced before start_game.sh by the scripts that watch what the game tells
# the master server: points the game at a port on this machine ($master_port,
# where the script runs master_recorder.py), never at the real one.
# free_port prints a TCP port nothing listens on.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
master_port=$(free_port)
export BRIND_MASTER_SERVER="127.0.0.1:$master_port"
