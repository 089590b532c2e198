#!/usr/bin/env bash
# The host options show the course that the hosted game will play, its name
# and its picture together, whichever way the player came: here after
# choosing the last course in Instant Action and then leaving a Circuit at
# its first round pause (which puts the course back to the first).
# The course selection shows each course's name and picture as the
# reference; the host options' name and picture must both be closest to
# the same course's.
# Arguments: the game binary and the run folder.
set -euo pipefail
source "$(dirname "$0")/start_game.sh"
shot_prefix=host_course
source "$(dirname "$0")/play_menus.sh"

# The course panel "CourseSelectTop" stands at the same place on both
# screens: its name label and its picture.
name_box="0.4104 0.1656 0.384 0.0468"
picture_box="0.3528 0.228 0.2944 0.2964"
cut() { convert "$work/$1.png" -crop "$(crop_of $3)" +repage "$work/$2.png"; }
distance() { (compare -metric RMSE "$work/$1.png" "$work/$2.png" null: 2>&1 || true) | sed -n 's/.*(\(.*\)).*/\1/p'; }
# The course (0 to 3) whose reference crop PART is closest to crop $1.
closest() {
  local best="" best_d=9 k d
  for k in 0 1 2 3; do
    d=$(distance "$1" "course${k}_$2")
    if awk -v d="$d" -v b="$best_d" 'BEGIN { exit !(d < b) }'; then best=$k; best_d=$d; fi
  done
  echo "$best $best_d"
}

# "press_at NAME X Y": the pointer rests on the button at X,Y until its
# help text, if any, is up; then the button is pressed where the pointer
# stands, and the screen watched until it changes (up to 20 s). A press that
# a busy machine did not see is made again, up to three times.
press_at() {
  to "$2" "$3"
  sleep 0.8
  snap "$1"
  for _ in 1 2 3; do
    mouse_down
    sleep 0.35
    xdotool mouseup 1
    for _ in $(seq 1 40); do
      sleep 0.5
      alive "after $1"
      snap "${1}_after"
      awk -v d="$(difference "$1" "${1}_after")" 'BEGIN { exit !(d > 0.05) }' && return 0
    done
  done
  echo "the screen did not change after $1"
  exit 1
}

wait_for_menus
# Instant Action -> Select: the course selection, on the first course.
press_at main 0.3464 0.694
press_at characters 0.5 0.794
# Next, right of the picture, then a look until the picture has changed
# (up to 20 s); the last course stays chosen.
next_course() {
  local look
  for look in $(seq 1 40); do
    # Pressed again now and then: a busy machine may not have seen it.
    [ $((look % 10)) = 1 ] && click 0.7368 0.3762
    alive "after Next"
    snap after_next
    cut after_next after_next_picture "$picture_box"
    awk -v d="$(distance after_next_picture "course${1}_picture")" 'BEGIN { exit !(d > 0.02) }' && return 0
    sleep 0.5
  done
  echo "Next did not change the course"
  exit 1
}
# Its Race button lit: the screen is up.
snap course0
expect_button course0 0.1992 0.8 0.192 0.08
for k in 0 1 2 3; do
  [ "$k" = 0 ] || cp "$work/after_next.png" "$work/course$k.png"
  cut "course$k" "course${k}_name" "$name_box"
  cut "course$k" "course${k}_picture" "$picture_box"
  [ "$k" -lt 3 ] && next_course "$k"
done
# The four references differ from each other.
for a in 0 1 2; do
  for b in $(seq $((a + 1)) 3); do
    for part in name picture; do
      d=$(distance "course${a}_$part" "course${b}_$part")
      awk -v d="$d" 'BEGIN { exit !(d > 0.02) }' || { echo "courses $a and $b show the same $part ($d)"; exit 1; }
    done
  done
done

# Back, Back: the main menu. Circuit -> Select: its round pause; Quit there.
press_at course_back 0.7048 0.84
press_at characters_back 0.5 0.886
press_at circuit 0.3464 0.79
press_at circuit_characters 0.5 0.794
press_at round_quit 0.7048 0.885
# DeathMatch -> Select -> Host.
press_at deathmatch 0.3464 0.886
press_at deathmatch_characters 0.5 0.794
press_at host_or_join 0.5 0.516
# Its Start button lit: the host options are up.
snap host
expect_button host 0.4488 0.8882 0.192 0.068
cut host host_name "$name_box"
cut host host_picture "$picture_box"
read -r by_name name_d <<< "$(closest host_name name)"
read -r by_picture picture_d <<< "$(closest host_picture picture)"
echo "host options: the name is course $by_name's (distance $name_d), the picture course $by_picture's ($picture_d)"
awk -v a="$name_d" -v b="$picture_d" 'BEGIN { exit !(a < 0.05 && b < 0.05) }' ||
  { echo "the host options show no course of the course selection"; exit 1; }
[ "$by_name" = "$by_picture" ] || { echo "the host options name one course and picture another"; exit 1; }
echo "the host options name and picture the same course"
