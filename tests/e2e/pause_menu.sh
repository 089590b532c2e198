# Sourced by the DeathMatch scripts that pause a race, after play_menus.sh
# and screen_checks.sh: where the pause menu stands, and a look that it does.
#
# expect_paused SHOT   a screenshot, in which the pause menu's panel and its
#                      two buttons (Resume, Quit to menus) must stand

# The pause menu's panel and its two buttons, in window fractions.
pause_panel=(0.3 0.35 0.4 0.3)
resume_button=(0.36 0.464 0.28 0.06)
quit_button=(0.36 0.554 0.28 0.06)

expect_paused() {
  snap "$1"
  check_panel "$1" "${pause_panel[@]}"
  check_button "$1" "${resume_button[@]}"
  check_button "$1" "${quit_button[@]}"
}
