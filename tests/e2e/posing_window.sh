#!/usr/bin/env bash
# Posing in a real X window with the panel shown: `f` frames the character in the scene's area
# left of the panel, a Ctrl + left drag on the right hand raises it (the arm bends and the hand
# follows the forearm, nothing else turns, one undo step), holding Ctrl tints the bone under the pointer and nothing else,
# a Ctrl + left drag that starts beside every bone changes nothing, and a right drag orbits
# the character, which stays in view.
set -euo pipefail
test_name=posing_window
source "$(dirname "$0")/lib/x_session.sh"
start_xvfb
start_glilvan --panel
wait_for window_shows panel || fail "the panel is not shown"
save_pose
cp Ilvan.txt start-pose.txt

xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 20 20
xdotool type f
wait_for window_shows scene-beside-panel || fail "after f the character is not in the middle of the scene left of the panel"

# The framed character's right hand, at the left of the scene's area, goes up beside the head,
# carried by the arm: the hand keeps its turn on the forearm.
xdotool keydown ctrl
xdotool mousemove --window "$window" 122 258 mousedown 1
for y in 240 200 150 110; do
  xdotool mousemove --window "$window" 118 "$y"
done
xdotool mouseup 1
xdotool keyup ctrl
save_pose
changed=$(diff start-pose.txt Ilvan.txt | sed -n 's/^> .* //p' | tr '\n' ' ' || true)
[ "$changed" = "r_arm_upper r_arm_lower " ] || fail "the reach turned '$changed', expected the right upper arm and forearm"

xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+z
wait_for titled "Undo: drag of r_hand" || fail "title after Ctrl+Z is '$(xdotool getwindowname "$window")'"
save_pose
cmp -s start-pose.txt Ilvan.txt || fail "after Ctrl+Z the pose is not the start pose"

# Ctrl held over the hand tints it; over the background the scene is the one without Ctrl.
shot() { xwd -silent -id "$window" >"$work/$1.xwd" 2>/dev/null; }
shows_scene_of() { shot now && python3 "$e2e_dir/window_image.py" "$work/now.xwd" same-scene-as "$work/$1.xwd"; }
shows_other_than() { ! shows_scene_of "$1"; }
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 122 258
shot plain
xdotool keydown ctrl
wait_for shows_other_than plain || fail "holding Ctrl over the hand did not tint it"
xdotool mousemove --window "$window" 20 40
wait_for shows_scene_of plain || fail "holding Ctrl over the background changed the scene"
# A Ctrl drag from there, across the character, turns nothing.
xdotool mousedown 1
for y in 100 200 300; do
  xdotool mousemove --window "$window" 120 "$y"
done
xdotool mouseup 1
xdotool keyup ctrl
save_pose
cmp -s start-pose.txt Ilvan.txt || fail "a Ctrl drag that began beside every bone changed the pose"

# A quarter turn of the orbit and then another: the character stays in the scene's middle.
# F12 after each turn saves the frame as the turn left it, which is then looked at.
xdotool windowfocus --sync "$window"
for turn in 1 2; do
  xdotool mousemove --window "$window" 40 400 mousedown 3
  for x in 100 200 340; do
    xdotool mousemove --window "$window" "$x" 400
  done
  xdotool mouseup 3
  xdotool key --clearmodifiers F12
  shot=$(printf 'GLIlvan-%04d.png' "$turn")
  wait_for titled "Saved $shot" || fail "title after F12 is '$(xdotool getwindowname "$window")'"
  python3 "$e2e_dir/window_image.py" "$shot" scene-beside-panel ||
    fail "after orbit turn $turn the character left the scene's middle"
done
close_window
echo "posing_window: ok"
