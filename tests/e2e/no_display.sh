#!/usr/bin/env bash
# glilvan where no display can be reached (no DISPLAY set, as in a shell without X) says so
# and ends with status 1, rather than running on with a window that shows nowhere.
set -euo pipefail
test_name=no_display
source "$(dirname "$0")/lib/replay_session.sh"
source "$e2e_dir/lib/polling.sh"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout "$wait_seconds" "$build/glilvan" >out 2>err ||
  status=$?
[ "$status" -eq 1 ] || fail "exit status $status, expected 1; stderr: $(cat err)"
grep -qxF "glilvan: cannot open a window: no display could be reached" err || fail "stderr is '$(cat err)'"
echo "no_display: ok"
