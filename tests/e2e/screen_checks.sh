# Sourced by the end-to-end scripts after play_menus.sh: checks of what a
# screenshot shows where a screen puts its panels, each over a rectangle in
# window fractions ("check_<kind> SHOT X Y W H"). Each prints what it saw and
# returns non-zero when the screen is not as it should be.
#
# check_panel, check_nopanel     a menu's panel (its neon rim on both sides)
# check_button, check_nobutton   a button face (its neon rim along the top)
# check_gone                     what the shot $previous showed there changed
# check_lit                      text or a picture there
# check_preview, check_nopreview the character preview window (the menu
#                                scene on black) there
# check_mainmenu                 the main menu's six buttons
#
# Several checks of a screen at once, looked for until the screen is up:
# screen_shows NAME CHECKS       every check of CHECKS (";" apart, each a kind
#                                and its rectangle, as "panel 0.3 0.2 0.4 0.5")
#                                passes on shot NAME
# await_screen NAME WHAT CHECKS  shot NAME taken until screen_shows passes on
#                                it; the script fails when it never does
#
# and a race from the course selection:
# start_race       Race clicked, the intro skipped, until the countdown is over
# paused, paused_or_left NAME   whether shot NAME shows the pause menu over a
#                  race (or the main menu)
# race_over NAME   whether shot NAME shows the try-again screen after a race
# race_or_over NAME  the race under way (green_out) or over
# pause_race NAME  Escape once the race is seen to begin, and a look until the
#                  pause menu stands over it (shot NAME); 1 when the main menu
#                  comes instead (the race was lost before Escape came, and
#                  Escape left its try-again screen)

# The brightest line of a strip across an edge: the strip x,y w x h is
# averaged along its length ("cols": each column averaged over the height;
# "rows": each row over the width) and the line with the most green and blue
# is given as "r g b".
strip_peak() {
  local n
  if [ "$6" = cols ]; then n=$(awk -v w="$4" -v s="$sw" 'BEGIN { printf "%dx1!", w * s < 1 ? 1 : w * s }')
  else n=$(awk -v h="$5" -v s="$sh" 'BEGIN { printf "1x%d!", h * s < 1 ? 1 : h * s }'); fi
  convert "$work/$1.png" -crop "$(crop_of "$2" "$3" "$4" "$5")" +repage -filter box -resize "$n" -depth 8 txt:- |
    awk -F'[(),]' '/^[0-9]/ { r = $3; g = $4; b = $5; if (out == "" || g + b > best) { best = g + b; out = r " " g " " b } }
                   END { print out }'
}
# A neon rim: cyan (the panels and buttons) or orange (a lit button).
is_rim() {
  local r g b
  read -r r g b <<< "$1"
  { [ "$g" -gt 110 ] && [ "$b" -gt 150 ] && [ "$b" -gt $((r + 60)) ]; } ||
    { [ "$r" -gt 170 ] && [ "$g" -gt 100 ] && [ "$b" -lt 130 ]; }
}
edge() { awk -v a="$1" -v b="$2" 'BEGIN { print a + b }'; }
# A menu's panel: its neon rim runs down both sides of its rectangle.
panel_rims() {
  local shot=$1 x=$2 y=$3 w=$4 h=$5 top len left right
  top=$(edge "$y" "$(awk -v h="$h" 'BEGIN { print h * 0.3 }')")
  len=$(awk -v h="$h" 'BEGIN { print h * 0.4 }')
  left=$(strip_peak "$shot" "$(edge "$x" -0.006)" "$top" 0.016 "$len" cols)
  right=$(strip_peak "$shot" "$(edge "$x" "$(edge "$w" -0.01)")" "$top" 0.016 "$len" cols)
  echo "$left / $right"
  is_rim "$left" && is_rim "$right"
}
check_panel() {
  local rims
  rims=$(panel_rims "$@") || { echo "$1: its panel is not seen at $2,$3 ${4}x$5 (rims $rims)"; return 1; }
  echo "$1: panel at $2,$3 ${4}x$5 (rims $rims)"
}
check_nopanel() {
  local rims
  if rims=$(panel_rims "$@"); then echo "$1: a panel is still up at $2,$3 ${4}x$5 (rims $rims)"; return 1; fi
  echo "$1: no panel at $2,$3 (rims $rims)"
}
# A button face: its neon rim along the top.
button_rim() {
  strip_peak "$1" "$(edge "$2" "$(awk -v w="$4" 'BEGIN { print w * 0.25 }')")" "$(edge "$3" -0.006)" \
    "$(awk -v w="$4" 'BEGIN { print w * 0.5 }')" 0.016 rows
}
check_button() {
  local rim
  rim=$(button_rim "$@")
  is_rim "$rim" || { echo "$1: its button is not seen at $2,$3 (top $rim)"; return 1; }
  echo "$1: button at $2,$3 (top $rim)"
}
check_nobutton() {
  local rim
  rim=$(button_rim "$@")
  if is_rim "$rim"; then echo "$1: a button face is still at $2,$3 (top $rim)"; return 1; fi
  echo "$1: no button at $2,$3 (top $rim)"
}
# What the previous screen showed here is gone: the two shots differ.
check_gone() {
  local d
  convert "$work/$previous.png" -crop "$(crop_of "$2" "$3" "$4" "$5")" +repage "$work/before.png"
  convert "$work/$1.png" -crop "$(crop_of "$2" "$3" "$4" "$5")" +repage "$work/after.png"
  d=$( (compare -metric RMSE "$work/before.png" "$work/after.png" null: 2>&1 || true) | sed -n 's/.*(\(.*\)).*/\1/p')
  echo "$1: $previous's $2,$3 changed by $d"
  awk -v d="$d" 'BEGIN { exit !(d > 0.1) }' || { echo "$1: $previous is still shown at $2,$3"; return 1; }
}
# Text or a picture: the brightness spreads.
check_lit() {
  local s
  s=$(spread "$@")
  echo "$1: spread $s at $2,$3"
  awk -v s="$s" 'BEGIN { exit !(s > 0.05) }' || { echo "$1: its text or picture is not seen at $2,$3"; return 1; }
}
# The preview window shows the menu scene on black: most of its pixels are.
black_share() { share "$@" 'max(r,max(g,b)) < 0.04'; }
check_preview() {
  local s
  s=$(black_share "$@")
  echo "$1: preview window at $2,$3: black share $s"
  awk -v s="$s" 'BEGIN { exit !(s > 0.5) }' || { echo "$1: the preview window is not seen at $2,$3"; return 1; }
}
check_nopreview() {
  local s
  s=$(black_share "$@")
  echo "$1: no preview window at $2,$3: black share $s"
  awk -v s="$s" 'BEGIN { exit !(s < 0.2) }' || { echo "$1: the preview window is still at $2,$3"; return 1; }
}
check_mainmenu() {
  local col row
  for col in 0.2056 0.5128; do
    for row in 0.6684 0.7644 0.8604; do check_button "$1" "$col" "$row" 0.2816 0.0512 || return 1; done
  done
}

screen_shows() {
  local name=$1 check failed=0
  local -a list words
  IFS=';' read -ra list <<< "$2"
  for check in "${list[@]}"; do
    read -ra words <<< "$check"
    [ ${#words[@]} -gt 0 ] || continue
    "check_${words[0]}" "$name" "${words[@]:1}" || failed=1
  done
  return $failed
}
await_screen() { look_until "$1" "$2" screen_shows "$1" "$3"; }

# Race on the course selection; Space skips the intro flight, and the race
# is looked at as soon as its countdown is over, kept as the shot "racing".
start_race() {
  click 0.2952 0.84
  skip_intro
  wait_for_race_start racing
}
# The pause menu: its panel and its Quit to menus (an arena's blue wall there
# alone has a button's colours), and no character preview above it (the
# try-again screen has its panel and buttons in the same places, and the
# preview).
paused() {
  check_panel "$1" 0.3 0.35 0.4 0.3 && button_shown "$1" 0.38 0.565 0.24 0.04 &&
    check_nopreview "$1" 0.38 0.03 0.24 0.11
}
paused_or_left() { main_menu_shown "$1" || paused "$1"; }
# The try-again screen after a race: its Try again button under the
# character preview.
race_over() { button_shown "$1" 0.36 0.463 0.28 0.06 && check_preview "$1" 0.38 0.03 0.24 0.11; }
race_or_over() { green_out "$1" || race_over "$1"; }
pause_race() {
  press Escape
  look_until "$1" "the pause menu (or the main menu) after Escape" paused_or_left "$1"
  if main_menu_shown "$1" > /dev/null; then
    echo "$1: the race was over before Escape paused it"
    return 1
  fi
}
