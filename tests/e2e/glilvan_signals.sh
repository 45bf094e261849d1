#!/usr/bin/env bash
# glilvan in a real X window ended by a termination signal while its "Save to Ilvan.txt?"
# box is open (SIGTERM, and SIGINT as Ctrl-C sends it): the box goes, the program ends with
# status 0 as after a close, and no pose file is written.
set -euo pipefail
test_name=glilvan_signals
source "$(dirname "$0")/lib/x_session.sh"
app_stderr="$work/run/stderr"
start_xvfb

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
  wait_for box_gone || fail "SIG$signal: the box stayed on the screen"
  if grep -q "ending at once" "$work/run/stderr"; then fail "SIG$signal: the program had to be ended by force"; fi
  leftovers=$(ls | grep -v -e '^ilvan2.bin$' -e '^stderr$' || true)
  [ -z "$leftovers" ] || fail "SIG$signal: files written: $leftovers"
  cd "$work"
done
echo "glilvan_signals: ok"
