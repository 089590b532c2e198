#!/usr/bin/env bash
# The real game in its run folder comes up on the main menu: a screenshot
# after start-up shows the backdrop and the menu's buttons where the menu file
# puts them, and Escape on the main menu ends the game with exit code 0.
# Arguments: the game binary and the run folder.
set -euo pipefail
source "$(dirname "$0")/start_game.sh"

shot="$work/mainmenu.png"
# Colour of the pixel at a fraction of the window, as "r g b" (0..255).
pixel() {
  convert "$shot" -format "%[fx:int(255*p{$1*w,$2*h}.r)] %[fx:int(255*p{$1*w,$2*h}.g)] %[fx:int(255*p{$1*w,$2*h}.b)]" info:
}
# Whether the shot shows the main menu, saying what it saw.
shows_main_menu() {
  local mean r g b size sw sh col row geom
  mean=$(convert "$shot" -colorspace gray -format '%[fx:mean]' info:)
  echo "mean brightness $mean"
  awk -v m="$mean" 'BEGIN { exit !(m > 0.03) }' || { echo "the screen is black"; return 1; }
  # The sky of the backdrop, above the logo's place: dark purple, more blue
  # and red than green.
  read -r r g b <<< "$(pixel 0.05 0.05)"
  echo "sky $r $g $b"
  [ "$b" -gt "$g" ] && [ "$r" -gt "$g" ] || { echo "no backdrop behind the main menu"; return 1; }
  # Every button of the main menu: a blue face with a cyan rim under its
  # white label, so over its rectangle blue outweighs red; fractions from
  # menu.txt (the menu at 0.18,0.63 sized 0.64 x 0.32, buttons 0.44 x 0.16 of it).
  size=$(identify -format '%w %h' "$shot")
  read -r sw sh <<< "$size"
  for col in 0 1; do
    for row in 0 1 2; do
      geom=$(awk -v c=$col -v r=$row -v sw="$sw" -v sh="$sh" 'BEGIN {
        x = (0.18 + 0.64 * (0.04 + 0.48 * c)) * sw; y = (0.63 + 0.32 * (0.12 + 0.3 * r)) * sh
        printf "%dx%d+%d+%d", 0.64 * 0.44 * sw, 0.32 * 0.16 * sh, x, y }')
      read -r r b <<< "$(convert "$shot" -crop "$geom" +repage -format '%[fx:int(255*mean.r)] %[fx:int(255*mean.b)]' info:)"
      echo "button $col,$row ($geom): mean red $r, blue $b"
      [ "$b" -gt $((r + 30)) ] || { echo "no button face at $geom"; return 1; }
    done
  done
  # Between the two columns lies the panel, not a button: dark.
  read -r r g b <<< "$(pixel 0.5 0.75)"
  echo "panel gap $r $g $b"
  [ "$r" -lt 60 ] && [ "$g" -lt 90 ] || { echo "a button where the panel should show"; return 1; }
}

# Loading ends with the menus: they are looked for (a busy machine may take
# a good while), and the last look is kept.
mkdir -p "$rundir/../e2e_shots"
start=$SECONDS
while :; do
  alive "by itself"
  import -window "$wid" "$shot"
  cp "$shot" "$rundir/../e2e_shots/mainmenu.png"
  said=$(shows_main_menu) && break
  [ $((SECONDS - start)) -lt 90 ] || { echo "$said"; echo "no main menu in 90 s (the last look: e2e_shots/mainmenu.png)"; exit 1; }
  sleep 0.5
done
echo "$said"
if grep -q . "$work/out.txt" && grep -qi 'error' "$work/out.txt"; then
  echo "start-up reported an error:"; cat "$work/out.txt"; exit 1
fi

alive "before Escape"
# Held for a few game steps, so the game's poll sees it go down.
xdotool windowfocus "$wid" 2>/dev/null || true
xdotool keydown --window "$wid" Escape 2>/dev/null || xdotool keydown Escape
sleep 0.3
xdotool keyup --window "$wid" Escape 2>/dev/null || xdotool keyup Escape
expect_clean_exit Escape
