#!/usr/bin/env bash
# glilvan in a real X window: its title and size, F2 with the confirmation box answered by
# Return, the pose file it writes, the frame it shows, Ctrl+E and F12, a click that picks the
# left hand, a drag undone by Ctrl+Z and redone by Ctrl+Y, and the exit status after the
# window is closed the way a window manager's close button closes it; then the exported
# Ilvan.glb opened directly, shown, and a bone of it turned by a drag; then a reference image
# behind the character, hidden by r.
set -euo pipefail
test_name=glilvan_window
source "$(dirname "$0")/lib/x_session.sh"
start_xvfb

cd "$work"
"$build/ilvan-archive" sample ilvan2.bin
"$build/glilvan" 2>"$work/stderr" &
app_pid=$!

wait_for main_window_appeared || fail "no window appeared"
window=$(main_window)

title=$(xdotool getwindowname "$window")
[ "$title" = "GLIlvan" ] || fail "title is '$title', expected 'GLIlvan'"
# Without a window manager there is no frame, so the client area has the whole size.
geometry=$(xwininfo -id "$window")
width=$(sed -n 's/^ *Width: //p' <<<"$geometry")
height=$(sed -n 's/^ *Height: //p' <<<"$geometry")
[ "$width" = 640 ] && [ "$height" = 480 ] || fail "window is ${width}x${height}, expected 640x480"

wait_for window_shows frame || fail "the window does not show the grey background with the character"

save_pose
if ls | grep -v -e '^ilvan2.bin$' -e '^Ilvan.txt$' -e '^stderr$' -e '^display$' -e '^xvfb.log$' -e '^shot.xwd$' | grep -q .; then
  fail "stray files beside the pose file: $(ls)"
fi

# Ctrl+E exports the pose beside the pose file; F12 saves what the window shows.
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+e
wait_for titled "Exported Ilvan.glb" || fail "title after Ctrl+E is '$(xdotool getwindowname "$window")'"
[ -s Ilvan.glb ] || fail "Ctrl+E wrote no Ilvan.glb"
xdotool key --clearmodifiers F12
wait_for titled "Saved GLIlvan-0001.png" || fail "title after F12 is '$(xdotool getwindowname "$window")'"
xwd -silent -id "$window" >shown.xwd || fail "could not dump the window"
python3 "$e2e_dir/window_image.py" shown.xwd same-as GLIlvan-0001.png ||
  fail "GLIlvan-0001.png is not the 640 by 480 picture the window shows"
rm shown.xwd

# A click on the left hand selects it; a drag turns it; Ctrl+Z takes the drag back and
# Ctrl+Y does it again. The saved poses show which bone turned. The hand is where the
# start-up view draws it in a 640 by 480 client area.
turn_left_hand() {
  xdotool windowfocus --sync "$window"
  xdotool mousemove --window "$window" 355 160 click 1 mousedown 1
  xdotool mousemove --window "$window" 385 160 mouseup 1
}
cp Ilvan.txt start-pose.txt
turn_left_hand
save_pose
changed=$(diff start-pose.txt Ilvan.txt | sed -n 's/^> .* //p' || true)
[ "$changed" = l_hand ] || fail "the click and drag turned '${changed//$'\n'/ }', expected only l_hand"
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+z
wait_for titled "Undo: drag of l_hand" || fail "title after Ctrl+Z is '$(xdotool getwindowname "$window")'"
save_pose
cmp -s start-pose.txt Ilvan.txt || fail "after Ctrl+Z the pose is not the one before the drag: $(diff start-pose.txt Ilvan.txt)"
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+y
wait_for titled "Redo: drag of l_hand" || fail "title after Ctrl+Y is '$(xdotool getwindowname "$window")'"

close_window

# The character Ctrl+E exported, opened as a .glb: imported in memory, it shows as the
# archive did, and a click and a drag turn the left hand.
"$build/glilvan" Ilvan.glb 2>"$work/stderr" &
app_pid=$!
wait_for main_window_appeared || fail "no window appeared for Ilvan.glb"
window=$(main_window)
wait_for window_shows frame || fail "the window for Ilvan.glb does not show the grey background with the character"
save_pose
cp Ilvan.txt glb-start-pose.txt
turn_left_hand
save_pose
changed=$(diff glb-start-pose.txt Ilvan.txt | sed -n 's/^> .* //p' || true)
[ "$changed" = l_hand ] || fail "in Ilvan.glb the click and drag turned '${changed//$'\n'/ }', expected only l_hand"
close_window

# A reference image 50 by 100, all blue: drawn behind the character, as tall as the window and
# centred; r hides it and the title says so.
python3 "$e2e_dir/png_image.py" solid ref.png 50 100 0 0 255
"$build/glilvan" --reference ref.png 2>"$work/stderr" &
app_pid=$!
wait_for main_window_appeared || fail "no window appeared with --reference"
window=$(main_window)
wait_for window_shows reference || fail "the window does not show the reference image behind the character"
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers r
wait_for titled "Reference hidden: ref.png" || fail "title after r is '$(xdotool getwindowname "$window")'"
wait_for window_shows frame-without-reference || fail "after r the window still shows the reference image"
close_window
echo "glilvan_window: ok"
