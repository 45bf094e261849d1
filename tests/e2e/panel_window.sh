#!/usr/bin/env bash
# glilvan --panel in a real X window: the panel is shown from the start, a click on a bone in
# its tree selects that bone, a drag in the scene beside the panel turns it, and F2 saves it.
set -euo pipefail
test_name=panel_window
source "$(dirname "$0")/lib/x_session.sh"
start_xvfb

cd "$work"
"$build/ilvan-archive" sample ilvan2.bin
"$build/glilvan" --panel 2>"$work/stderr" &
app_pid=$!

wait_for main_window_appeared || fail "no window appeared"
window=$(main_window)

wait_for window_shows panel || fail "the panel is not shown at the right of the window"

# "hip" in the bone tree, then a drag of 30 pixels in the scene.
xdotool mousemove --window "$window" 441 91 click 1
xdotool mousemove --window "$window" 300 200 mousedown 1
for x in 305 310 315 320 325 330; do xdotool mousemove --window "$window" "$x" 200; done
xdotool mouseup 1

save_pose
root=$(sed -n 1p Ilvan.txt)
hip=$(sed -n 2p Ilvan.txt)
[ "$root" = "0.000000 0.000000 0.000000 1.000000 root" ] || fail "the root was turned: $root"
[ "$hip" != "0.707107 0.000000 0.000000 0.707107 hip" ] && [ "${hip##* }" = hip ] ||
  fail "hip was not turned by the drag after the click in the tree: $hip"

close_window
echo "panel_window: ok"
