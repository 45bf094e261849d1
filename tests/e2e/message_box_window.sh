#!/usr/bin/env bash
# A message box in a real X window wraps its text at spaces to the window's width: F3 with a
# pose file whose name is a long sentence asks its question in a box no wider than the window,
# where one line of it would be far wider.
set -euo pipefail
test_name=message_box_window
source "$(dirname "$0")/lib/x_session.sh"
start_xvfb
long="a pose file whose name runs on and on in many words so that one line of the question would be far wider than the window"
start_glilvan --pose "$long.txt"
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers F3
wait_for box_appeared || fail "no confirmation box appeared after F3"
box=$(other_windows_titled_glilvan | head -n 1)
width_of() { xwininfo -id "$1" | sed -n 's/^ *Width: *//p'; }
box_width=$(width_of "$box")
window_width=$(width_of "$window")
[ "$box_width" -le "$window_width" ] || fail "the box is $box_width pixels wide, the window $window_width"
xdotool windowfocus --sync "$box"
xdotool key --clearmodifiers Escape
wait_for box_gone || fail "Escape did not close the box"
close_window
echo "message_box_window: ok"
