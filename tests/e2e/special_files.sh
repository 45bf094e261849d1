#!/usr/bin/env bash
# Files that are not what they claim: a FIFO, a directory, a link to an endless device and a
# sparse file just over the limit, in place of the archive (glilvan-replay and
# ilvan-archive refuse it with exit status 1 and a message), of the pose file (F3 says why
# in an "Error" box and the program goes on) and of a reference image (as F3 does). Then termination signals while glilvan-replay
# waits for the next line of its script.
set -euo pipefail
build=${GLILVAN_BUILD_DIR:?GLILVAN_BUILD_DIR names the build directory}
replay="$build/glilvan-replay"
source "$(dirname "$0")/lib/polling.sh"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]+"${pids[@]}"}"; do kill -KILL "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
"$build/ilvan-archive" sample sample.bin

fail() {
  echo "special_files: $*" >&2
  exit 1
}

# Makes NAME the special or oversized file KIND; LIMIT is the size limit of its kind.
make_file() {
  local kind=$1 name=$2 limit=$3
  rm -rf "$name"
  case $kind in
    fifo) mkfifo "$name" ;;
    directory) mkdir "$name" ;;
    endless) ln -s /dev/zero "$name" ;;
    oversized) truncate -s $((limit + 1)) "$name" ;;
  esac
}

# The reason a file of that kind is refused with.
reason() {
  local kind=$1 name=$2 limit=$3
  case $kind in
    oversized) echo "$name is $((limit + 1)) bytes, more than the limit of $limit bytes ($((limit >> 20)) MB)" ;;
    *) echo "$name is not a regular file" ;;
  esac
}

archive_limit=$((256 << 20))
pose_limit=$((1 << 20))
for kind in fifo directory endless oversized; do
  make_file "$kind" ilvan2.bin "$archive_limit"
  expected=$(reason "$kind" ilvan2.bin "$archive_limit")
  status=0
  echo state | timeout "$wait_seconds" "$replay" >out 2>err || status=$?
  [ "$status" -eq 1 ] || fail "$kind archive: glilvan-replay exit status $status, expected 1"
  grep -qxF "glilvan-replay: $expected" err || fail "$kind archive: stderr is '$(cat err)', expected '$expected'"
  [ ! -s out ] || fail "$kind archive: the script ran"
  status=0
  timeout "$wait_seconds" "$build/ilvan-archive" inspect ilvan2.bin >out 2>err || status=$?
  [ "$status" -eq 1 ] || fail "$kind archive: ilvan-archive exit status $status, expected 1"
  grep -qxF "ilvan-archive: $expected" err || fail "$kind archive: ilvan-archive said '$(cat err)'"
done
rm -rf ilvan2.bin
cp sample.bin ilvan2.bin

# The pose file: the box names the reason, the pose is untouched and the script goes on.
for kind in fifo directory endless oversized; do
  make_file "$kind" Ilvan.txt "$pose_limit"
  expected="Could not load Ilvan.txt: $(reason "$kind" Ilvan.txt "$pose_limit")"
  printf 'state\nkey F3\nstate\n' | timeout "$wait_seconds" "$replay" >out 2>err || fail "$kind pose file: $(cat err)"
  python3 - "$expected" out <<'PY' || fail "$kind pose file: unexpected state: $(cat out)"
import json, sys
expected, path = sys.argv[1], sys.argv[2]
before, after = [json.loads(line) for line in open(path)]
assert after["bones"] == before["bones"], "the pose changed"
assert after["messageBoxes"] == [
    {"caption": "GLIlvan", "text": "Load from Ilvan.txt?", "answer": "ok"},
    {"caption": "Error", "text": expected, "answer": "ok"},
], after["messageBoxes"]
PY
done
rm -rf Ilvan.txt

# A reference image: the box names the reason and none is loaded.
image_limit=$((256 << 20))
for kind in fifo directory endless oversized; do
  make_file "$kind" photo.png "$image_limit"
  expected=$(reason "$kind" photo.png "$image_limit")
  printf 'reference photo.png\nstate\n' | timeout "$wait_seconds" "$replay" >out 2>err || fail "$kind image: $(cat err)"
  python3 - "$expected" out <<'PY' || fail "$kind image: unexpected state: $(cat out)"
import json, sys
expected, path = sys.argv[1], sys.argv[2]
(state,) = [json.loads(line) for line in open(path)]
assert state["reference"]["path"] == "", state["reference"]
assert state["messageBoxes"] == [{"caption": "Error", "text": expected, "answer": "ok"}], state["messageBoxes"]
PY
done
rm -rf photo.png

# A termination signal while the script's next line is awaited, from standard input and
# from a FIFO named as the script: the lines before it ran, the window closes, status 0.
ended() { ! kill -0 "$1" 2>/dev/null; }
mkfifo script
# Held open for reading and writing here, so the FIFO never reaches its end.
exec 7<>script
for signal in TERM INT HUP; do
  for source in stdin fifo; do
    rm -f out
    echo state >&7
    if [ "$source" = stdin ]; then
      "$replay" <script >out 2>err &
    else
      "$replay" script >out 2>err &
    fi
    pid=$!
    pids+=("$pid")
    wait_for test -s out || fail "SIG$signal, script from $source: the first line did not run"
    kill -s "$signal" "$pid"
    wait_for ended "$pid" || fail "SIG$signal, script from $source: glilvan-replay did not end"
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "SIG$signal, script from $source: exit status $status, expected 0"
  done
done
exec 7>&-
echo "special_files: ok"
