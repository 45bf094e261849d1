# Sourced by the tests that drive glilvan in a real X window: a work directory, an Xvfb
# server of its own, polling, the program's main window and its message boxes, and a
# clean-up that ends whatever is still running. The sourcing script sets test_name first, and
# app_pid and app_stderr once it has started glilvan.
#
# The X server delivers the input of one xdotool after another in the order they ran, and the
# program handles it in that order, so a test sends its input at once and waits only for what
# the input is to bring about (a window, a title, a file, a picture): never for a set time.
build=${GLILVAN_BUILD_DIR:?GLILVAN_BUILD_DIR names the build directory}
e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$e2e_dir/lib/polling.sh"

work=$(mktemp -d)
# glilvan remembers its view switches in the user's configuration: each test keeps its own.
export XDG_CONFIG_HOME="$work/config"
# SDL drops a click that it reads within a few milliseconds of the window's gaining the focus
# (the click that a window manager's click-to-focus passes on). A test gives the window the
# focus itself, and its click counts however soon after the program comes to read both.
export SDL_MOUSE_FOCUS_CLICKTHROUGH=1
# SDL is held to X11, so that a display that refuses the program fails its start at once,
# where SDL would go on to a driver without a window.
export SDL_VIDEODRIVER=x11
xvfb_pid=""
app_pid=""
app_stderr="$work/stderr"
window=""
cleanup() {
  if [ -n "$app_pid" ]; then kill -KILL "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "$test_name: $*" >&2
  if [ -s "$app_stderr" ]; then
    echo "glilvan's stderr:" >&2
    cat "$app_stderr" >&2
  fi
  exit 1
}

# Xvfb picks a free display number itself (so that tests running at once never share one)
# and writes it once it accepts connections. It never resets: by default it does whenever its
# last client leaves (a glilvan that ended, an xdotool), and a program that connects during
# the reset is refused.
xvfb_started() { [ -s "$work/display" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; }
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_for xvfb_started && [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n 1 "$work/display")"
}

# Starts glilvan with these arguments in the work directory on the sample character and waits
# for its window, which becomes $window.
start_glilvan() {
  cd "$work"
  "$build/ilvan-archive" sample ilvan2.bin
  "$build/glilvan" "$@" 2>"$work/stderr" &
  app_pid=$!
  wait_for main_window_appeared || fail "no window appeared"
  window=$(main_window)
}

# The program's main window: mapped, titled GLIlvan and carrying the program's pid.
main_window() { xdotool search --onlyvisible --pid "$app_pid" --name '^GLIlvan$' 2>/dev/null | head -n 1; }
main_window_appeared() { [ -n "$(main_window)" ]; }
titled() { [ "$(xdotool getwindowname "$window")" = "$1" ]; }

# A message box is a top-level window of its own with the caption as its title (shown by a
# helper process, so it carries no pid of the program). It counts once it is mapped: the
# helper names its window before it maps it, and an unmapped window takes no focus.
mapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
other_windows_titled_glilvan() {
  xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) "GLIlvan":.*/\1/p' | while read -r id; do
    [ "$((id))" -ne "${window:-0}" ] && mapped "$id" && echo "$id"
  done
  return 0
}
box_appeared() { [ -n "$(other_windows_titled_glilvan)" ]; }
box_gone() { [ -z "$(other_windows_titled_glilvan)" ]; }

# Ended: gone, or a zombie waiting for this script to collect its status.
exited() { ! kill -0 "$app_pid" 2>/dev/null || [ "$(ps -o stat= -p "$app_pid")" = Z ]; }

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

# The close button of a window manager sends WM_DELETE_WINDOW; the program ends with status 0.
close_window() {
  "$build/tests/e2e/send-close-request" "$window"
  wait_for exited || fail "glilvan did not end after the close request"
  status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "exit status $status after the close, expected 0"
}

# Whether the main window shows what the named check of window_image.py looks for
# ("frame": the grey background and the character; "panel": the posing panel at the right).
# The same checks look at a screenshot the program saved: window_image.py PNG CHECK.
window_shows() {
  xwd -silent -id "$window" >"$work/shot.xwd" 2>/dev/null &&
    python3 "$e2e_dir/window_image.py" "$work/shot.xwd" "$1"
}
