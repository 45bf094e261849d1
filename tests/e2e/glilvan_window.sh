#!/usr/bin/env bash
# glilvan in a real X window: its title and size, F2 with the confirmation box answered by
# Return, the pose file it writes, the frame it shows, Ctrl+E and F12, a click that picks the
# left hand, a drag undone by Ctrl+Z and redone by Ctrl+Y, and the exit status after the
# window is closed the way a window manager's close button closes it; then the exported
# Ilvan.glb opened directly, shown, and a bone of it turned by a drag.
set -euo pipefail
build=${GLILVAN_BUILD_DIR:?GLILVAN_BUILD_DIR names the build directory}

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "glilvan_window: $*" >&2
  if [ -s "$work/stderr" ]; then
    echo "glilvan's stderr:" >&2
    cat "$work/stderr" >&2
  fi
  exit 1
}

# Polls a command until it succeeds, for at most about thirty seconds (sanitizer builds are slow).
wait_for() {
  for _ in $(seq 300); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Xvfb picks a free display number itself and writes it once it accepts connections.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"

cd "$work"
"$build/ilvan-archive" sample ilvan2.bin
"$build/glilvan" 2>"$work/stderr" &
app_pid=$!

# The program's main window: mapped, titled GLIlvan and carrying the program's pid.
main_window() { xdotool search --onlyvisible --pid "$app_pid" --name '^GLIlvan$' 2>/dev/null | head -n 1; }
main_window_appeared() { [ -n "$(main_window)" ]; }
wait_for main_window_appeared || fail "no window appeared"
window=$(main_window)

title=$(xdotool getwindowname "$window")
[ "$title" = "GLIlvan" ] || fail "title is '$title', expected 'GLIlvan'"
# Without a window manager there is no frame, so the client area has the whole size.
geometry=$(xwininfo -id "$window")
width=$(sed -n 's/^ *Width: //p' <<<"$geometry")
height=$(sed -n 's/^ *Height: //p' <<<"$geometry")
[ "$width" = 640 ] && [ "$height" = 480 ] || fail "window is ${width}x${height}, expected 640x480"

# What the window shows: the grey background at the corners, the character in the middle.
shot_shows_frame() {
  xwd -silent -id "$window" >"$work/shot.xwd" 2>/dev/null && python3 - "$work/shot.xwd" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
header = struct.unpack(">25I", data[:100])
header_size, width, height = header[0], header[4], header[5]
bits_per_pixel, bytes_per_line, byte_order, ncolors = header[11], header[12], header[7], header[19]
assert bits_per_pixel == 32, bits_per_pixel
pixels = data[header_size + 12 * ncolors:]
order = "<" if byte_order == 0 else ">"
def rgb(x, y):
    value = struct.unpack_from(order + "I", pixels, y * bytes_per_line + x * 4)[0]
    return (value >> 16) & 255, (value >> 8) & 255, value & 255
grey = lambda p: all(abs(c - 128) <= 2 for c in p)
corners = [rgb(2, 2), rgb(width - 3, 2)]
middle = [rgb(x, y) for x in range(width // 3, 2 * width // 3, 4) for y in range(height // 4, 3 * height // 4, 4)]
sys.exit(0 if all(map(grey, corners)) and sum(not grey(p) for p in middle) >= 20 else 1)
PY
}
wait_for shot_shows_frame || fail "the window does not show the grey background with the character"

# The box is a top-level window of its own with the caption as its title (shown by a helper
# process, so it carries no pid of the program).
other_windows_titled_glilvan() {
  xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) "GLIlvan":.*/\1/p' | while read -r id; do
    [ "$((id))" -ne "$window" ] && echo "$id"
  done
  return 0
}
box_appeared() { [ -n "$(other_windows_titled_glilvan)" ]; }
box_gone() { [ -z "$(other_windows_titled_glilvan)" ]; }
pose_saved() { [ -f Ilvan.txt ] && [ "$(wc -l <Ilvan.txt)" -eq 32 ]; }

# F2 asks "Save to Ilvan.txt?"; Return answers OK, and the pose file is written anew.
save_pose() {
  rm -f Ilvan.txt
  xdotool windowfocus --sync "$window"
  xdotool key --clearmodifiers F2
  wait_for box_appeared || fail "no confirmation box appeared after F2"
  box=$(other_windows_titled_glilvan | head -n 1)
  xdotool windowfocus --sync "$box"
  xdotool key --clearmodifiers Return
  wait_for pose_saved || fail "Ilvan.txt with 32 lines was not written"
  wait_for box_gone || fail "the confirmation box stayed open"
}
save_pose
if ls | grep -v -e '^ilvan2.bin$' -e '^Ilvan.txt$' -e '^stderr$' -e '^display$' -e '^xvfb.log$' -e '^shot.xwd$' | grep -q .; then
  fail "stray files beside the pose file: $(ls)"
fi

# Ctrl+E exports the pose beside the pose file; F12 saves what the window shows.
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+e
titled() { [ "$(xdotool getwindowname "$window")" = "$1" ]; }
wait_for titled "Exported Ilvan.glb" || fail "title after Ctrl+E is '$(xdotool getwindowname "$window")'"
[ -s Ilvan.glb ] || fail "Ctrl+E wrote no Ilvan.glb"
xdotool key --clearmodifiers F12
wait_for titled "Saved GLIlvan-0001.png" || fail "title after F12 is '$(xdotool getwindowname "$window")'"
python3 - GLIlvan-0001.png <<'PY' || fail "GLIlvan-0001.png is not a 640 by 480 PNG"
import struct, sys
data = open(sys.argv[1], "rb").read(24)
sys.exit(0 if data[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", data[16:24]) == (640, 480) else 1)
PY

# A click on the left hand selects it; a drag turns it; Ctrl+Z takes the drag back and
# Ctrl+Y does it again. The saved poses show which bone turned. The hand is where the
# start-up view draws it in a 640 by 480 client area.
turn_left_hand() {
  xdotool windowfocus --sync "$window"
  xdotool mousemove --window "$window" 355 160
  sleep 0.2
  xdotool click 1
  sleep 0.2
  xdotool mousedown 1
  sleep 0.1
  xdotool mousemove --window "$window" 385 160
  sleep 0.1
  xdotool mouseup 1
  sleep 0.2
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

# The close button of a window manager sends WM_DELETE_WINDOW; the program ends with status 0.
close_window() {
  "$build/tests/e2e/send-close-request" "$window"
  # Ended: gone, or a zombie waiting for this script to collect its status.
  exited() { ! kill -0 "$app_pid" 2>/dev/null || [ "$(ps -o stat= -p "$app_pid")" = Z ]; }
  wait_for exited || fail "glilvan did not end after the close request"
  status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "exit status $status after the close, expected 0"
}
close_window

# The character Ctrl+E exported, opened as a .glb: imported in memory, it shows as the
# archive did, and a click and a drag turn the left hand.
"$build/glilvan" Ilvan.glb 2>"$work/stderr" &
app_pid=$!
wait_for main_window_appeared || fail "no window appeared for Ilvan.glb"
window=$(main_window)
wait_for shot_shows_frame || fail "the window for Ilvan.glb does not show the grey background with the character"
save_pose
cp Ilvan.txt glb-start-pose.txt
turn_left_hand
save_pose
changed=$(diff glb-start-pose.txt Ilvan.txt | sed -n 's/^> .* //p' || true)
[ "$changed" = l_hand ] || fail "in Ilvan.glb the click and drag turned '${changed//$'\n'/ }', expected only l_hand"
close_window
echo "glilvan_window: ok"
