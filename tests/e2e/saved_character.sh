# Sourced by end-to-end scripts that start the game with a custom character
# the player made earlier. Set `name` and `cash` before sourcing; `file` is
# then the character's saved game (relative to the run folder), and
# `write_character` writes it: a 484-byte record with the cheapest part of
# each kind fitted and owned, and an orange neon.
file="Saved Games/$(printf '%s' "$name" | od -An -tx1 | tr -d ' \n').bmor"
write_character() {
  mkdir -p "Saved Games"
  python3 - "$file" "$name" "$cash" <<'PY'
import struct, sys
path, name, cash = sys.argv[1], sys.argv[2], int(sys.argv[3])
record = bytearray(484)
record[0:len(name)] = name.encode()
struct.pack_into('<5i', record, 320, 0, 0, 0, 0, 0)  # chassis, shield, engine, flux drive, neon
record[340:344] = bytes((255, 140, 40, 255))         # neon colour
struct.pack_into('<i', record, 348, 1)               # a custom character
struct.pack_into('<I', record, 428, 484)
struct.pack_into('<I', record, 444, cash)
struct.pack_into('<5I', record, 464, 1, 1, 1, 1, 1)  # part 0 of each kind owned
open(path, 'wb').write(struct.pack('<I', 484) + record)
PY
}
