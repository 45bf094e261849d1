#!/usr/bin/env bash
# glilvan --panel in a real X window: the panel is shown from the start, a click on a bone in
# its tree selects that bone, a drag in the scene beside the panel turns it, and F2 saves it.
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
  echo "panel_window: $*" >&2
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
"$build/glilvan" --panel 2>"$work/stderr" &
app_pid=$!

# The program's main window: mapped, titled GLIlvan and carrying the program's pid.
main_window() { xdotool search --onlyvisible --pid "$app_pid" --name '^GLIlvan$' 2>/dev/null | head -n 1; }
main_window_appeared() { [ -n "$(main_window)" ]; }
wait_for main_window_appeared || fail "no window appeared"
window=$(main_window)

# The panel's dark strip at the right, the grey scene at the left.
panel_shown() {
  xwd -silent -id "$window" >"$work/shot.xwd" 2>/dev/null && python3 - "$work/shot.xwd" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
header = struct.unpack(">25I", data[:100])
header_size, bytes_per_line, byte_order, ncolors = header[0], header[12], header[7], header[19]
pixels = data[header_size + 12 * ncolors:]
order = "<" if byte_order == 0 else ">"
def rgb(x, y):
    value = struct.unpack_from(order + "I", pixels, y * bytes_per_line + x * 4)[0]
    return (value >> 16) & 255, (value >> 8) & 255, value & 255
grey = lambda p: all(abs(c - 128) <= 2 for c in p)
dark = lambda p: all(c < 60 for c in p)
sys.exit(0 if grey(rgb(2, 2)) and dark(rgb(600, 470)) else 1)
PY
}
wait_for panel_shown || fail "the panel is not shown at the right of the window"

# "hip" in the bone tree, then a drag of 30 pixels in the scene.
xdotool mousemove --window "$window" 441 91 click 1
xdotool mousemove --window "$window" 300 200 mousedown 1
for x in 305 310 315 320 325 330; do xdotool mousemove --window "$window" "$x" 200; done
xdotool mouseup 1
sleep 0.5

xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers F2
# The box is a top-level window of its own with the caption as its title (shown by a helper
# process, so it carries no pid of the program).
other_windows_titled_glilvan() {
  xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) "GLIlvan":.*/\1/p' | while read -r id; do
    [ "$((id))" -ne "$window" ] && echo "$id"
  done
  return 0
}
box_appeared() { [ -n "$(other_windows_titled_glilvan)" ]; }
wait_for box_appeared || fail "no confirmation box appeared after F2"
box=$(other_windows_titled_glilvan | head -n 1)
xdotool windowfocus --sync "$box"
xdotool key --clearmodifiers Return

pose_saved() { [ -f Ilvan.txt ] && [ "$(wc -l <Ilvan.txt)" -eq 32 ]; }
wait_for pose_saved || fail "Ilvan.txt with 32 lines was not written"
root=$(sed -n 1p Ilvan.txt)
hip=$(sed -n 2p Ilvan.txt)
[ "$root" = "0.000000 0.000000 0.000000 1.000000 root" ] || fail "the root was turned: $root"
[ "$hip" != "0.707107 0.000000 0.000000 0.707107 hip" ] && [ "${hip##* }" = hip ] ||
  fail "hip was not turned by the drag after the click in the tree: $hip"

# The close button of a window manager sends WM_DELETE_WINDOW.
"$build/tests/e2e/send-close-request" "$window"
# Ended: gone, or a zombie waiting for this script to collect its status.
exited() { ! kill -0 "$app_pid" 2>/dev/null || [ "$(ps -o stat= -p "$app_pid")" = Z ]; }
wait_for exited || fail "glilvan did not end after the close request"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "exit status $status after the close, expected 0"
echo "panel_window: ok"
