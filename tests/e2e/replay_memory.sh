#!/usr/bin/env bash
# glilvan-replay's memory stays flat over a long run of frames that nothing reads back: its
# resident peak after 10,000 more frames is within a small bound of its peak after the first
# 100. The driver draws on one thread here (unless the environment chooses), so that it falls
# behind the frames as on a small or busy machine, where an unpaced driver queued frames until
# it held a gigabyte and more.
set -euo pipefail
test_name=replay_memory
source "$(dirname "$0")/lib/replay_session.sh"
export LP_NUM_THREADS=${LP_NUM_THREADS:-1}
bound_kb=$((128 * 1024))

coproc replay { exec "$replay" 2>"$work/replay.err"; }
pid=$replay_PID
to=${replay[1]}
from=${replay[0]}

# Runs COUNT frames and prints the peak resident memory in kB once they are handed to the
# driver (the state line comes after them).
peak_after() {
  printf 'frame %s\nstate\n' "$1" >&"$to"
  read -r _ <&"$from" || fail "glilvan-replay ended during frame $1: $(cat "$work/replay.err")"
  awk '$1 == "VmHWM:" { print $2 }' "/proc/$pid/status"
}

first=$(peak_after 100)
last=$(peak_after 10000)
echo close >&"$to"
exec {to}>&-
wait "$pid" || fail "glilvan-replay exited with status $?: $(cat "$work/replay.err")"
growth=$((last - first))
echo "peak after 100 frames: $first kB; after 10,100: $last kB (growth $growth kB, bound $bound_kb kB)"
[ "$growth" -le "$bound_kb" ] || fail "the peak grew by $growth kB over 10,000 frames (bound $bound_kb kB)"
