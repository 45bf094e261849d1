# Sourced by the end-to-end scripts that wait for something to happen. A wait polls for the
# result itself (a window, a title, a file, a picture, an ended process) until a deadline of
# wall-clock time; the deadline only bounds a hang and is long enough for a sanitizer build on
# a machine busy with other work, so that no run fails for being slow.
wait_seconds=120

# Polls a command until it succeeds; fails once wait_seconds have passed without.
wait_for() {
  local deadline=$((SECONDS + wait_seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
