#!/usr/bin/env bash
# Playing a motion in a real X window: Ctrl+Space plays and pauses, and playing again after a
# pause goes on from the time it was paused at. The pause is a second with no input, so the
# paused program draws no frame in it (what the fault needs: the second is the input under test,
# not a wait for a result); the time shown when paused again has moved on by no more than the
# wall-clock time of the play after it, never by the pause as well.
set -euo pipefail
test_name=playing_window
source_dir=${GLILVAN_SOURCE_DIR:?GLILVAN_SOURCE_DIR names the source directory}
source "$(dirname "$0")/lib/x_session.sh"
start_xvfb
cd "$work"
"$build/ilvan-archive" sample ilvan2.bin
# A motion from the rest pose at 0 s to the wave at 100 s, long enough never to loop here.
cp "$source_dir/poses/wave.txt" wave.txt
printf 'answer ok\nchar k\ntime 100\napply wave.txt\nchar k\nctrl down\nkey S\nctrl up\n' >motion.replay
"$build/glilvan-replay" --archive ilvan2.bin motion.replay >/dev/null 2>motion.log ||
  fail "the motion was not saved: $(cat motion.log)"
[ -f Ilvan.bvh ] || fail "no Ilvan.bvh to play"
start_glilvan --motion Ilvan.bvh

now() { date +%s.%N; }
paused() { case "$(xdotool getwindowname "$window")" in "Paused at "*) return 0 ;; *) return 1 ;; esac; }
paused_time() { xdotool getwindowname "$window" | sed -n 's/^Paused at \([0-9.]*\) s\.$/\1/p'; }
# Ctrl+Space, then the wait for the title it brings.
play() {
  xdotool windowfocus --sync "$window"
  xdotool key --clearmodifiers ctrl+space
  wait_for titled "Playing." || fail "title after Ctrl+Space is '$(xdotool getwindowname "$window")'"
}
pause() {
  xdotool windowfocus --sync "$window"
  xdotool key --clearmodifiers ctrl+space
  wait_for paused || fail "title after the second Ctrl+Space is '$(xdotool getwindowname "$window")'"
}

play
pause
first=$(paused_time)
pause_began=$(now)
sleep 1
play_began=$(now)
play
pause
play_ended=$(now)
second=$(paused_time)
[ -n "$first" ] && [ -n "$second" ] || fail "no time in the titles: '$first', '$second'"
python3 - "$first" "$second" "$pause_began" "$play_began" "$play_ended" <<'PY' || fail "playing again did not go on from the paused time"
import sys
first, second, pause_began, play_began, play_ended = map(float, sys.argv[1:])
played = second - first
print(f"paused at {first:.3f} s, {play_began - pause_began:.3f} s paused; "
      f"played {played:.3f} s of motion in {play_ended - play_began:.3f} s", file=sys.stderr)
# The motion moves on while it plays, and by no more than the play took on the wall clock.
sys.exit(0 if 0.0 <= played <= play_ended - play_began else 1)
PY
close_window
echo "playing_window: ok"
