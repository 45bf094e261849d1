#!/usr/bin/env bash
# Posing hands in a real X window, on the sample with hands: `h` puts the hand of the selected
# bone's side (none selected at first: the right one) in the next shape and says so in the
# title, Ctrl+Z takes it back, and with a left bone selected `h` poses the left hand.
set -euo pipefail
test_name=hands_window
source "$(dirname "$0")/lib/x_session.sh"
start_xvfb
start_glilvan "$build/ilvan2-hands.bin"

xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 20 20
xdotool type h
wait_for titled "Right hand: relaxed." || fail "title after h is '$(xdotool getwindowname "$window")'"
xdotool type h
wait_for titled "Right hand: fist." || fail "title after a second h is '$(xdotool getwindowname "$window")'"
xdotool key --clearmodifiers ctrl+z
wait_for titled "Undo: hand shape" || fail "title after Ctrl+Z is '$(xdotool getwindowname "$window")'"

# Nine bones on from the root is l_arm1, on the left side.
xdotool type ']]]]]]]]]h'
wait_for titled "Left hand: relaxed." || fail "title after h on l_arm1 is '$(xdotool getwindowname "$window")'"
close_window
echo "hands_window: ok"
