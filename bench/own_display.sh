# Sourced by the bench scripts: a scratch folder ($work) and a virtual X
# server of our own on display number $display (the first free one from 90
# when it is empty), both gone when the script ends. A script that starts
# more to stop at the end sets $pid before sourcing and fills it later.
work=$(mktemp -d)
xvfb=""
pid=${pid:-}
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

if [ -z "${display:-}" ]; then
  for n in $(seq 90 189); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { display=$n; break; }
  done
fi
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp > "$work/xvfb.txt" 2>&1 &
xvfb=$!
for _ in $(seq 1 50); do DISPLAY=":$display" xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
