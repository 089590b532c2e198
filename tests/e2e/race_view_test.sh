#!/usr/bin/env bash
# A race as the player sees it, reached through the real game's menus: main
# menu -> Instant Action -> character -> course (World Space) -> Race, the
# intro skipped. Right after the start, from the chase view and from the
# in-vehicle view, looking ahead (across the arena, towards its centre) and
# behind (at the rim the player started beside, away from the centre): each
# view shows the floor's grid lines and the rim's walls, and looking back
# from inside, boosting or not, the trail's smog does not blot the view out;
# boosting, the vehicle's translucent boost images stand where its hull was.
# In the race's first moments, from the chase view it begins in, the player's
# own trail runs back from its vehicle. A view the vehicle did not live
# through is taken again in another race.
# Escape, quit to the main menu, Exit. Arguments: the game binary and the run
# folder.
set -euo pipefail
source "$(dirname "$0")/start_game.sh"
shot_prefix=raceview
source "$(dirname "$0")/play_menus.sh"
source "$(dirname "$0")/screen_checks.sh"

# The floor's grid lines: saturated blue without any red (the floor between
# them is near black; the trail behind the vehicle is far brighter).
grid_line='(r<0.08 && b>0.47 && g>0.23 && g<0.9)'
# The rim's and the blocks' wall faces, lit or in shade: a mid blue with a
# little red, as neither the floor, the grid nor the night sky has.
rim_wall='(r>0.1 && r<0.2 && g>0.37 && g<0.63 && b>0.53 && b<0.85 && b>g)'
# A boost image: the hull's shape in the driver's colour (Vex's cyan), lit,
# translucent over the floor; the hull's own texture is orange (more red
# than green).
boost_image='(r>0.15 && r<g && g<0.85 && (r+g+b)/3>0.3)'

# The arena on a view: grid lines on the floor below the horizon (the HUD's
# gauges at the bottom left out) and wall faces across the middle band.
expect_arena() {
  local grid wall
  grid=$(share "$1" 0.01 0.56 0.98 0.28 "$grid_line")
  wall=$(share "$1" 0 0.2 1 0.5 "$rim_wall")
  echo "$1: grid lines $grid, rim walls $wall"
  awk -v g="$grid" 'BEGIN { exit !(g > 0.01) }' || { echo "no floor grid on $1"; exit 1; }
  awk -v w="$wall" 'BEGIN { exit !(w > 0.01) }' || { echo "no rim on $1"; exit 1; }
}

# A key held while the game takes a step or two, for a view that lasts only
# while it is held.
hold() { xdotool keydown --window "$wid" "$1" 2>/dev/null || xdotool keydown "$1"; sleep 0.25; }
let_go() { xdotool keyup --window "$wid" "$1" 2>/dev/null || xdotool keyup "$1"; sleep 0.1; }
tap() { hold "$1"; let_go "$1"; sleep 0.1; }

# A view grabbed as it is, its picture made afterwards: a busy machine spends
# far longer on the picture than on the grab, and the race goes on meanwhile.
grab() { import -window "$wid" "$work/try_$1.ppm"; }

# The player's own trail in the race's first moments, before any key is
# touched: the vehicle runs straight on from its start, so from the chase
# view behind it the trail's wall (Vex's cyan, brighter and greener than any
# floor line) stands edge on below the hull, down the middle of the view, a
# line through nearly every row between the hull and the bottom. Smog and
# shards of the same colour only speckle a few rows. Three grabs from the
# green, a third of a second apart, judged with the views afterwards: 0 when
# one shows the trail, 1 when the vehicle still raced in the last one
# without a trail, 2 when it was out by then.
own_trail='(r<0.35 && g>0.8 && b>0.9)'
trail_rows() {
  convert "$work/$1.png" -crop "$(crop_of 0.4 0.76 0.2 0.19)" +repage -fx "$own_trail" \
    -scale "1x$(awk -v s="$sh" 'BEGIN { printf "%d", 0.19 * s }')!" -depth 16 txt:- |
    awk -F'[(),]' '/^[0-9]/ { n++; if ($3 > 0) lit++ } END { printf "%.2f", n ? lit / n : 0 }'
}
grab_own_trail() { grab own_trail_0; sleep 0.3; grab own_trail_1; sleep 0.3; grab own_trail_2; }
judge_own_trail() {
  local k rows
  for k in 0 1 2; do
    convert "$work/try_own_trail_$k.ppm" "$work/own_trail_$k.png"
    rm "$work/try_own_trail_$k.ppm"
    rows=$(trail_rows "own_trail_$k")
    echo "own_trail_$k: rows with the own trail below the hull $rows"
    if awk -v r="$rows" 'BEGIN { exit !(r > 0.6) }' && hud_lit "own_trail_$k"; then
      cp "$work/own_trail_$k.png" "$shots/${shot_prefix}_own_trail.png"
      return 0
    fi
  done
  cp "$work/own_trail_2.png" "$shots/${shot_prefix}_own_trail_missed.png"
  hud_lit own_trail_2 && return 1
  return 2
}

# The views, one after the other as fast as the screen can be grabbed, the
# vehicle running straight on over the open floor its start faces (a turn
# held from a start beside the others' would cross their runs): the own
# trail until it is seen, then the views not kept yet, each from the chase
# view or from inside (End switches between them; a race begins in the
# chase view). A view is kept when the HUD shows in it (the vehicle still
# raced); 0 when the trail was seen and every view is kept.
views="boosting chase_behind chase_ahead inside_behind inside_ahead inside_boost_behind"
trail_seen=0
take_views() {
  local view inside=0 missing="" trail=0
  [ "$trail_seen" = 1 ] || grab_own_trail
  for view in $views; do
    [ -e "$work/$view.png" ] && continue
    case "$view" in
      inside_*) [ "$inside" = 1 ] || { tap End; inside=1; } ;;
      *) [ "$inside" = 0 ] || { tap End; inside=0; } ;;
    esac
    case "$view" in
      boosting) hold Up; grab "$view"; let_go Up ;;
      *_boost_behind) hold Up; hold Down; grab "$view"; let_go Down; let_go Up ;;
      *_behind) hold Down; grab "$view"; let_go Down ;;
      *) grab "$view" ;;
    esac
  done
  if [ "$trail_seen" = 0 ]; then
    judge_own_trail || trail=$?
    case $trail in
      0) trail_seen=1 ;;
      1) echo "no trail of its own behind the player's vehicle (see $shots/${shot_prefix}_own_trail_missed.png)"; exit 1 ;;
      *) missing=" own_trail" ;;
    esac
  fi
  for view in $views; do
    [ -e "$work/$view.png" ] || [ ! -e "$work/try_$view.ppm" ] && continue
    convert "$work/try_$view.ppm" "$work/try_$view.png"
    rm "$work/try_$view.ppm"
    if hud_lit "try_$view"; then
      mv "$work/try_$view.png" "$work/$view.png"
      cp "$work/$view.png" "$shots/${shot_prefix}_$view.png"
    else
      missing="$missing $view"
      cp "$work/try_$view.png" "$shots/${shot_prefix}_${view}_missed.png"
    fi
  done
  [ -z "$missing" ] && return 0
  echo "the vehicle was out before the views$missing"
  return 1
}

wait_for_menus
click 0.3464 0.694
click 0.5 0.794
expect_button course 0.21 0.81 0.2 0.06
click 0.3464 0.84

# Seven computer drivers race too, and soon one of them rams the player (a
# start is only a few seconds from the others'): the race is tried again
# from the try-again screen that follows, for the views the vehicle did not
# live through; a busy machine may need a few races.
viewed=0
for attempt in 1 2 3 4 5 6 7 8; do
  skip_intro
  # Looked for often, so the views are taken in the first seconds of the
  # race, with the open floor still ahead.
  wait_for_race_start start
  if take_views; then viewed=1; break; fi
  echo "attempt $attempt: the vehicle was destroyed during the views"
  # Try again, on the try-again screen.
  expect_button over 0.36 0.463 0.28 0.06
  click 0.5 0.493
done
[ "$viewed" = 1 ] || { echo "the vehicle never lived through the views"; exit 1; }

for view in chase_ahead chase_behind inside_ahead inside_behind; do expect_arena "$view"; done

# Looking back from inside the vehicle, the smog of its own trail is right in
# front of the eye, boosting or not: soft glows the arena shows through, not
# squares of the trail's colour (Vex's cyan) clipped at full brightness. A
# square shows by its hard level top edge over the dark floor: 9 clipped
# pixels in a row with the floor still dark 2 pixels above them. The trail's
# own wall is clipped too, but below the horizon its edges slant, and a glow
# brightens gradually towards its middle. Another driver's trail wall in
# view may have a level edge of its own, but not in the player's colour; nor
# has a floor line that lies level across the view, whose blue has less green
# (at most three quarters) than the player's cyan.
hard_edges() {
  convert "$work/$1.png" -crop "$(crop_of 0 0.6 1 0.28)" +repage \
    -fx '(u.b>0.97 && u.g>0.8 && u.r<0.35) && max(p[0,-2].r,max(p[0,-2].g,p[0,-2].b))<0.7' \
    -morphology Erode Rectangle:9x1 -format '%[fx:int(mean*w*h)]' info:
}
edges=0
for view in inside_behind inside_boost_behind; do
  n=$(hard_edges "$view")
  echo "$view: $n pixels of hard clipped edges"
  edges=$((edges + n))
done
[ "$edges" -lt 40 ] || { echo "the smog's squares cover the view behind"; exit 1; }

# The vehicle stands low in the middle of the chase view; boosting, its hull
# gives way to its boost images.
images=$(share boosting 0.46 0.64 0.08 0.16 "$boost_image")
echo "boosting: boost images $images where the vehicle is"
awk -v s="$images" 'BEGIN { exit !(s > 0.04) }' || { echo "no boost images where the boosting vehicle is"; exit 1; }

# Escape pauses the race and the pause menu's Quit brings back the main
# menu; had the race ended meanwhile, Escape leaves the try-again screen for
# the main menu. Exit ends the game.
if pause_race after; then
  click 0.5 0.584
  expect_main_menu back
fi
click 0.6536 0.886
expect_clean_exit Exit
