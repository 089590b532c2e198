#!/usr/bin/env bash
# Every screen a player reaches from the main menu, walked through the real
# game. The table below lists them in the order they are reached: the
# player's action, then what the screenshot must show. Each screen's own
# panel must be seen in its rectangle (its neon rim on both sides, not merely
# switched on behind something), its buttons lit, and the previous screen's
# panels and the character preview window gone where this screen has nothing
# of its own. Screenshots are kept as e2e_shots/walk_<screen>.png.
# Arguments: the game binary and the run folder.
set -euo pipefail
# The walk's own custom character, gone again when the walk ends, and gone
# before the game starts (a run that was killed leaves it behind). Its name
# sorts before any other a test makes, so it is the first row of the list.
name="1 Walker"
file="Saved Games/$(printf '%s' "$name" | od -An -tx1 | tr -d ' \n').bmor"
before_game='rm -f "$file"'
on_exit='rm -f "$rundir/$file"'
source "$(dirname "$0")/start_game.sh"
shot_prefix=walk
source "$(dirname "$0")/play_menus.sh"
source "$(dirname "$0")/screen_checks.sh"

# ---- The player's hands beyond a click ----

# The name box emptied, then the walk's name typed, once the new character's
# screen takes typed text (what is typed before it comes is lost).
type_name() {
  look_until typing "the new character's screen" check_panel typing 0.2 0.12 0.6 0.76
  xdotool key --delay 40 --repeat 20 BackSpace
  xdotool type --delay 60 "$name"
}
# The race from the course selection, paused as soon as its countdown is
# over (Escape does nothing during the intro flight and the countdown).
# Should the computer drivers end it before Escape comes, Escape leaves its
# try-again screen for the main menu, and the race is started again.
race_and_pause() {
  local attempt
  for attempt in 1 2 3; do
    start_race
    pause_race pausing && return 0
    click 0.3464 0.694
    click 0.5 0.794
  done
  return 1
}
# The race runs on after the pause until the player's vehicle is out, and
# then the try-again screen comes up.
until_race_over() {
  e2e_wait=180 look_until waiting "the end of the race" check_panel waiting 0.3 0.35 0.4 0.3
}

# ---- The screens ----
# screen | what the player does | what the screen must show (checks, ";" apart):
#   panel, button X Y W H   the screen's own panel or button there
#   nopanel, nobutton       none there (a panel or face the screen hides)
#   gone X Y W H            what the previous screen showed there has changed
#   lit X Y W H             text or a picture there
#   preview, nopreview      the character preview window there, or not
#   mainmenu                the main menu's six buttons
# Rectangles are the menu files' (window fractions). The preview window
# stands at 0.371,0.025 (0.26 x 0.335), on the main menu at 0.274,0.19 (0.4 x 0.4).
walk=(
  "mainmenu | : | mainmenu; preview 0.3 0.2 0.35 0.3"
  "options | click 0.6536 0.694 | panel 0.3 0.25 0.4 0.5; button 0.36 0.31 0.28 0.05; button 0.36 0.64 0.28 0.05;
     gone 0.5128 0.8604 0.2816 0.0512; nopreview 0.3 0.2 0.35 0.3"
  "graphics | click 0.5 0.335 | panel 0.2 0.15 0.6 0.7; button 0.236 0.29 0.252 0.049; button 0.248 0.696 0.228 0.049;
     gone 0.36 0.53 0.28 0.05"
  "options_again | click 0.638 0.7205 | panel 0.3 0.25 0.4 0.5; nopanel 0.2 0.15 0.6 0.7"
  "sound | click 0.5 0.445 | panel 0.3 0.3 0.4 0.4; button 0.332 0.46 0.152 0.052; button 0.4 0.588 0.2 0.052;
     gone 0.36 0.64 0.28 0.05"
  "mainmenu_from_options | click 0.5 0.614; click 0.5 0.665 | mainmenu; nopanel 0.3 0.25 0.4 0.5"
  "credits | click 0.6536 0.79 | panel 0.15 0.06 0.7 0.88; button 0.36 0.8168 0.28 0.0528; lit 0.22 0.1 0.56 0.5;
     gone 0.5128 0.6684 0.2816 0.0512; nopreview 0.3 0.2 0.35 0.3"
  "mainmenu_from_credits | click 0.5 0.843 | mainmenu; nopanel 0.15 0.06 0.7 0.88"
  "characters | click 0.3464 0.694 | panel 0.18 0.74 0.64 0.2; button 0.3592 0.764 0.2816 0.06;
     preview 0.38 0.04 0.24 0.3; gone 0.2056 0.6684 0.13 0.0512"
  "custom | click 0.7368 0.886 | panel 0.18 0.4 0.64 0.54; button 0.2056 0.7402 0.2816 0.0756;
     button 0.5128 0.7402 0.2816 0.0756; preview 0.38 0.04 0.24 0.3; gone 0.4608 0.5664 0.0784 0.0672"
  "help_new | to 0.6536 0.778 | panel 0.825 0.45 0.165 0.3; lit 0.835 0.47 0.145 0.2"
  "help_delete | to 0.3464 0.8806 | panel 0.825 0.45 0.165 0.3; lit 0.835 0.47 0.145 0.2"
  "new_character | click 0.6536 0.778; type_name | panel 0.2 0.12 0.6 0.76; button 0.23 0.728 0.252 0.0912;
     lit 0.23 0.2872 0.54 0.0608; nopreview 0.38 0.03 0.24 0.08; nopanel 0.825 0.45 0.165 0.3;
     gone 0.2056 0.8428 0.2816 0.0756"
  "help_create | to 0.356 0.7736 | panel 0.825 0.45 0.165 0.3; lit 0.835 0.47 0.145 0.2"
  "created | click 0.356 0.7736 | panel 0.18 0.4 0.64 0.54; lit 0.21 0.475 0.3 0.05; nopanel 0.2 0.12 0.6 0.76"
  "ok_box | click 0.6536 0.778; type_name; click 0.356 0.7736 | panel 0.3 0.4 0.4 0.22; button 0.42 0.5452 0.16 0.0484;
     gone 0.2056 0.7402 0.2816 0.0756"
  "new_again | click 0.5 0.5694 | panel 0.2 0.12 0.6 0.76; gone 0.42 0.5452 0.16 0.0484"
  "custom_again | click 0.644 0.7736; to 0.99 0.3 | panel 0.18 0.4 0.64 0.54; preview 0.38 0.04 0.24 0.3; gone 0.23 0.2872 0.54 0.0608"
  "course | click 0.3464 0.778 | panel 0.18 0.74 0.64 0.2; button 0.404 0.8 0.192 0.08; lit 0.3528 0.228 0.2944 0.2964;
     nopreview 0.38 0.03 0.24 0.11; gone 0.7112 0.4702 0.0832 0.0756"
  "garage | click 0.5 0.84 | panel 0.5 0.12 0.46 0.58; panel 0.5 0.72 0.46 0.13; button 0.52 0.87 0.18 0.07;
     lit 0.625 0.21 0.32 0.1; lit 0.04 0.12 0.41 0.34; gone 0.1992 0.8 0.192 0.08; nopreview 0.455 0.11 0.035 0.24"
  "course_after_garage | click 0.85 0.905 | panel 0.18 0.74 0.64 0.2; button 0.404 0.8 0.192 0.08;
     nopanel 0.5 0.12 0.46 0.58; nopreview 0.38 0.03 0.24 0.11"
  "characters_again | click 0.7048 0.84 | panel 0.18 0.74 0.64 0.2; button 0.6728 0.856 0.128 0.06;
     preview 0.38 0.04 0.24 0.3"
  "course_builtin | click 0.5 0.794 | panel 0.18 0.74 0.64 0.2; button 0.1992 0.8 0.192 0.08; button 0.6088 0.8 0.192 0.08;
     nobutton 0.404 0.8 0.192 0.08; nopreview 0.38 0.03 0.24 0.11"
  "garage_refused | click 0.5 0.84 | panel 0.18 0.74 0.64 0.2; button 0.1992 0.8 0.192 0.08; nobutton 0.404 0.8 0.192 0.08;
     nopanel 0.5 0.12 0.46 0.58"
  "pause | race_and_pause | panel 0.3 0.35 0.4 0.3; button 0.36 0.464 0.28 0.06; button 0.36 0.554 0.28 0.06;
     nopreview 0.38 0.03 0.24 0.11"
  "try_again | click 0.5 0.494; until_race_over | panel 0.3 0.35 0.4 0.3; button 0.36 0.464 0.28 0.06;
     preview 0.38 0.04 0.24 0.25; panel 0.3 0.665 0.4 0.1; lit 0.33 0.675 0.34 0.08"
  "mainmenu_from_race | click 0.5 0.584 | mainmenu; nopanel 0.3 0.35 0.4 0.3"
  "round_pause | click 0.3464 0.79; click 0.7368 0.886; click 0.3464 0.778 | panel 0.18 0.82 0.64 0.13;
     panel 0.5 0.05 0.45 0.74; button 0.1992 0.846 0.192 0.078; button 0.404 0.846 0.192 0.078;
     lit 0.518 0.14 0.28 0.06; nopreview 0.472 0.07 0.026 0.28"
  "garage_from_round_pause | click 0.5 0.885 | panel 0.5 0.12 0.46 0.58; panel 0.5 0.72 0.46 0.13;
     button 0.76 0.87 0.18 0.07; lit 0.04 0.12 0.41 0.34; gone 0.1992 0.846 0.192 0.078"
  "round_pause_after_garage | click 0.85 0.905 | panel 0.18 0.82 0.64 0.13; button 0.404 0.846 0.192 0.078;
     nopanel 0.5 0.12 0.46 0.58"
  "mainmenu_from_circuit | click 0.7048 0.885 | mainmenu; nopanel 0.5 0.05 0.45 0.74"
  "host_or_join | click 0.3464 0.886; click 0.5 0.794 | panel 0.3 0.3 0.4 0.4; button 0.34 0.412 0.32 0.048;
     button 0.34 0.492 0.32 0.048; gone 0.5128 0.8604 0.2816 0.0512; nopreview 0.38 0.03 0.24 0.25"
  "host | click 0.5 0.516 | panel 0.18 0.64 0.64 0.34; panel 0.18 0.15 0.64 0.39; button 0.4488 0.8882 0.192 0.068;
     button 0.404 0.7318 0.3968 0.0578; gone 0.34 0.412 0.32 0.048; nopreview 0.38 0.03 0.24 0.11"
  "host_port | click 0.6024 0.7607 | panel 0.25 0.35 0.5 0.3; button 0.29 0.56 0.19 0.054; lit 0.28 0.458 0.44 0.06"
  "host_after_port | click 0.615 0.587 | panel 0.18 0.64 0.64 0.34; nopanel 0.25 0.35 0.5 0.3"
  "host_or_join_again | click 0.7304 0.9222 | panel 0.3 0.3 0.4 0.4; nopanel 0.18 0.64 0.64 0.34"
  "join | click 0.5 0.436 | panel 0.3 0.3 0.4 0.4; button 0.34 0.412 0.32 0.048; button 0.34 0.492 0.32 0.048"
  "join_by_address | click 0.5 0.436 | panel 0.25 0.25 0.5 0.5; button 0.3 0.53 0.4 0.06; button 0.44 0.35 0.28 0.05;
     gone 0.34 0.492 0.32 0.048"
  "join_address | click 0.58 0.375 | panel 0.25 0.35 0.5 0.3; button 0.52 0.56 0.19 0.054; lit 0.28 0.458 0.44 0.06"
  "join_again | click 0.615 0.587; click 0.5 0.66 | panel 0.3 0.3 0.4 0.4; nopanel 0.25 0.25 0.5 0.5"
  "internet | click 0.5 0.516 | panel 0.15 0.12 0.7 0.8; button 0.185 0.76 0.196 0.064; button 0.619 0.76 0.196 0.064;
     gone 0.34 0.412 0.32 0.048"
  "join_from_internet | click 0.717 0.792 | panel 0.3 0.3 0.4 0.4; nopanel 0.15 0.12 0.7 0.8"
)

wait_for_menus
previous=""
for row in "${walk[@]}"; do
  IFS='|' read -r screen action checks <<< "$(tr '\n' ' ' <<< "$row")"
  screen=$(xargs <<< "$screen")
  echo "== $screen (at ${SECONDS}s)"
  eval "$action"
  await_screen "$screen" "the screen $screen as a player should see it" "$checks"
  previous=$screen
done

# Back to the main menu, and Escape there ends the game.
click 0.5 0.628
click 0.5 0.628
click 0.5 0.886
expect_main_menu end
press Escape
expect_clean_exit Escape
