#!/usr/bin/env bash
# glilvan in a real X window ended by a termination signal while its "Save to Ilvan.txt?"
# box is open (SIGTERM, and SIGINT as Ctrl-C sends it): the box goes, the program ends with
# status 0 as after a close, and no pose file is written.
set -euo pipefail
build=${GLILVAN_BUILD_DIR:?GLILVAN_BUILD_DIR names the build directory}

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then kill -KILL "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "glilvan_signals: $*" >&2
  if [ -s "$work/run/stderr" ]; then
    echo "glilvan's stderr:" >&2
    cat "$work/run/stderr" >&2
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

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"

main_window() { xdotool search --onlyvisible --pid "$app_pid" --name '^GLIlvan$' 2>/dev/null | head -n 1; }
main_window_appeared() { [ -n "$(main_window)" ]; }
# The box is a top-level window of its own titled with its caption, shown by a helper process.
boxes() {
  xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) "GLIlvan":.*/\1/p' | while read -r id; do
    [ "$((id))" -ne "${window:-0}" ] && echo "$id"
  done
  return 0
}
box_appeared() { [ -n "$(boxes)" ]; }
no_box() { [ -z "$(boxes)" ]; }
exited() { ! kill -0 "$app_pid" 2>/dev/null || [ "$(ps -o stat= -p "$app_pid")" = Z ]; }

for signal in TERM INT; do
  rm -rf "$work/run"
  mkdir "$work/run"
  cd "$work/run"
  "$build/ilvan-archive" sample ilvan2.bin
  "$build/glilvan" 2>"$work/run/stderr" &
  app_pid=$!
  window=""
  wait_for main_window_appeared || fail "SIG$signal: no window appeared"
  window=$(main_window)
  xdotool windowfocus --sync "$window"
  xdotool key --clearmodifiers F2
  wait_for box_appeared || fail "SIG$signal: no confirmation box appeared after F2"

  kill -s "$signal" "$app_pid"
  wait_for exited || fail "SIG$signal: glilvan did not end while its box was open"
  status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "SIG$signal: exit status $status, expected 0"
  wait_for no_box || fail "SIG$signal: the box stayed on the screen"
  if grep -q "ending at once" "$work/run/stderr"; then fail "SIG$signal: the program had to be ended by force"; fi
  leftovers=$(ls | grep -v -e '^ilvan2.bin$' -e '^stderr$' || true)
  [ -z "$leftovers" ] || fail "SIG$signal: files written: $leftovers"
  cd "$work"
done
echo "glilvan_signals: ok"
