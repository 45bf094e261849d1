#!/usr/bin/env bash
# glilvan-replay: every command of the script language against the sample character, the
# state lines it prints, the pose file and screenshots it writes, and how it refuses bad
# scripts and bad archives.
set -euo pipefail
test_name=replay_script
source "$(dirname "$0")/lib/replay_session.sh"

cat >session.replay <<'SCRIPT'
# start state, before any frame
state
frame
state
# bone selection, mode cycling, toggles
char ]
type ]]
char space
char space
type ctw
type CTW
state
type ctw
# F2 answered with Cancel, then OK
answer cancel
key F2
answer ok
key F2
state
# right drag: camera; then left drag with Shift in clip plane mode
down right 100 100
move 110 120
up right 110 120
char c
down left 0 0
shift down
move 100 0
shift up
up left 100 0
char c
state
# a left drag turns the selected bone; Backspace resets it; F3 loads the saved pose
down left 300 200
move 330 200
up left 330 200
state
key BACKSPACE
state
key F3
state
# the two-bone chain on the head
char i
down left 0 0
move 0 -5
up left 0 -5
frame
state
# a smaller window, a window without height, and back
resize 320 240
frame 2
screenshot small.png
state
resize 640 0
frame
state
resize 640 480
char a
frame
state
char a
frame
screenshot full.png
close
# nothing after the close is read
bogus command
SCRIPT

"$replay" session.replay >states.jsonl 2>replay.err || fail "the session failed: $(cat replay.err)"

python3 - states.jsonl <<'PY'
import json, math, struct, sys
from png_image import read_png_rows

states = [json.loads(line) for line in open(sys.argv[1])]
assert len(states) == 12, f"{len(states)} state lines"
keys = ["title", "viewport", "currentModelIndex", "currentModel", "selectedBoneIndex", "selectedBone", "dragMode",
        "dragModeName", "cameraYaw", "cameraPitch", "cameraDistance", "clipPlanePosition", "clipPlaneAngleX",
        "clipPlaneAngleZ", "supersampling", "clipPlaneMode", "softShadows", "moveModelMode", "wireframe", "dragging",
        "dragStartedWithRight", "lastMouse", "ikDistance", "statusMessage", "modelPosition", "undoSteps", "redoSteps",
        "panelVisible", "time", "keys", "playing", "orbitCharacter", "feetPinned", "jointLimits", "floorGrid",
        "readableOverlays", "sceneViewport", "orbitCentre", "modelBounds", "bones", "statusLines", "messageBoxes", "library",
        "reference"]
for s in states:
    assert list(s) == keys, list(s)

def check(condition, what):
    if not condition:
        sys.exit("replay_script: " + what)

def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]

def line_at(s, y):
    return [l["text"] for l in s["statusLines"] if l["y"] == y]

start, first_frame, toggled, saved, dragged, turned, reset, loaded, ik, small, flat, supersampled = states
check(start["title"] == "GLIlvan" and start["viewport"] == [640, 480], "start window")
check(start["currentModel"] == "Ilvan" and start["currentModelIndex"] == 0, "start model")
check(start["selectedBone"] == "root" and start["selectedBoneIndex"] == 0 and start["dragModeName"] == "heading",
      "start selection")
check(start["cameraDistance"] == 500.0 and start["cameraYaw"] == 0 and start["clipPlanePosition"] == [0, 0, -400],
      "start camera and clip plane")
check(len(start["bones"]) == 32 and start["bones"][0]["name"] == "root", "32 bones")
check(start["statusLines"] == [], "no status lines before the first frame")
check(line_at(first_frame, 208) == ["Current model: Ilvan"], "model line")
check(line_at(first_frame, 192) == ["Current bone: root"], "bone line")
check(line_at(first_frame, 176) == ["Current mode: heading"], "mode line")

check(toggled["selectedBoneIndex"] == 3 and toggled["selectedBone"] == start["bones"][3]["name"], "bone 3 selected")
check(toggled["dragModeName"] == "roll", "two spaces give roll")
check(toggled["clipPlaneMode"] and toggled["moveModelMode"] and toggled["wireframe"], "lower-case toggles")
check(not toggled["softShadows"] and not toggled["supersampling"], "upper case does nothing")

check(saved["messageBoxes"] == [{"caption": "GLIlvan", "text": "Save to Ilvan.txt?", "answer": "cancel"},
                                {"caption": "GLIlvan", "text": "Save to Ilvan.txt?", "answer": "ok"}], "save boxes")
check(toggled["messageBoxes"] == [], "boxes are listed once")

check(dragged["cameraYaw"] == f32(10 * f32(0.3)) and dragged["cameraPitch"] == f32(20 * f32(0.1)), "right drag")
check(dragged["clipPlaneAngleZ"] == f32(100 * f32(0.03)) and dragged["clipPlaneAngleX"] == 0, "Shift clip drag")
check(dragged["clipPlanePosition"] == [0, 0, -400] and not dragged["dragging"], "clip plane stays; drag ended")

bone = 3
before = saved["bones"][bone]["orientation"]
check(turned["bones"][bone]["orientation"] != before, "a left drag turns the selected bone")
check(turned["lastMouse"] == [330, 200], "last mouse position")
check(reset["title"] == "Bone orientation reset." and reset["bones"][bone]["orientation"] == [0, 0, 0, 1], "reset")
check(loaded["messageBoxes"] == [{"caption": "GLIlvan", "text": "Load from Ilvan.txt?", "answer": "ok"}], "load box")
check(all(abs(a - b) <= 5e-7 for a, b in zip(loaded["bones"][bone]["orientation"], before)), "loaded pose")

check(ik["dragModeName"] == "two-bone IK", "i on a bone with a grandparent starts the chain")
check(any(t.startswith("IK distance: ") for t in line_at(ik, 160)), "IK distance line")
check(ik["statusMessage"].startswith("angle: "), "IK status message")

check(small["viewport"] == [320, 240], "resized viewport")
check(flat["viewport"] == [640, 0], "window without height")
check(supersampled["supersampling"] and supersampled["statusLines"] == [], "supersampled frame has no overlay")
check(supersampled["title"] != "Bone orientation reset.", "the supersampled render reports its times in the title")

def shows_frame(path, expected_size):
    width, height, channels, rows = read_png_rows(path)
    check(channels == 4, path + " is not 8-bit RGBA")
    check((width, height) == expected_size, f"{path} is {width}x{height}")
    pixel = lambda x, y: tuple(rows[y][4 * x:4 * x + 4])
    grey = lambda p: all(abs(c - 128) <= 2 for c in p[:3]) and p[3] == 255
    check(grey(pixel(1, 1)) and grey(pixel(width - 2, 1)), path + ": the top corners are not the grey background")
    middle = [pixel(x, y) for x in range(width // 3, 2 * width // 3, 2) for y in range(height // 4, 3 * height // 4, 2)]
    check(sum(not grey(p) for p in middle) >= 20, path + ": no character in the middle")
    # Top row first: the status text sits in the lower half, the first line 208 pixels up.
    text_row = height - 208 - 4
    check(any(not grey(pixel(x, y)) for x in range(16, 120) for y in range(text_row - 6, text_row + 6)),
          path + ": no status text where the first line is drawn")

shows_frame("small.png", (320, 240))
shows_frame("full.png", (640, 480))
PY

[ -f Ilvan.txt ] && [ "$(wc -l <Ilvan.txt)" -eq 32 ] || fail "F2 did not write 32 pose lines"

# A bad line stops the replay with its line number (blank and comment lines count) and
# exit status 2, after the lines before it have run.
expect_bad_script() {
  local script=$1 expected=$2 status=0
  printf '%b' "$script" >bad.replay
  "$replay" bad.replay >bad.out 2>bad.err || status=$?
  [ "$status" -eq 2 ] || fail "exit status $status for '$script', expected 2"
  grep -qxF "$expected" bad.err || fail "for '$script' stderr was '$(cat bad.err)', expected '$expected'"
}
expect_bad_script 'state\n\n# comment\njump 3\nstate\n' "glilvan-replay: line 4: unknown command 'jump'"
[ "$(wc -l <bad.out)" -eq 1 ] || fail "the lines before a bad one did not run"
expect_bad_script 'key F13\n' "glilvan-replay: line 1: key: unknown key 'F13' (F1..F12, BACKSPACE, RETURN, ESCAPE, SPACE, A..Z or a code 1..254)"
expect_bad_script 'frame\nmove 1\n' "glilvan-replay: line 2: move: expected X and Y"
expect_bad_script 'screenshot early.png\n' "glilvan-replay: line 1: screenshot: no frame to write (none drawn yet, or the window has no area)"
expect_bad_script 'resize 1280 960\n' "glilvan-replay: line 1: resize: the offscreen window is 640 by 480; W and H must not exceed that"

# The script may come from standard input.
printf 'char w\nstate\n' | "$replay" >stdin.out 2>stdin.err || fail "script from stdin failed: $(cat stdin.err)"
python3 -c 'import json,sys; s=json.loads(open(sys.argv[1]).read()); sys.exit(0 if s["wireframe"] else 1)' stdin.out ||
  fail "script from stdin did not run"

# An archive that is missing, empty or damaged is refused with exit status 1.
expect_refused() {
  local what=$1 status=0
  echo state | "$replay" >refused.out 2>refused.err || status=$?
  [ "$status" -eq 1 ] || fail "$what: exit status $status, expected 1"
  grep -q '^glilvan-replay: ' refused.err || fail "$what: no message on stderr"
  [ ! -s refused.out ] || fail "$what: the script ran"
}
mv ilvan2.bin sample.bin
expect_refused "missing archive"
: >ilvan2.bin
expect_refused "empty archive"
head -c 1000 sample.bin >ilvan2.bin
expect_refused "truncated archive"
grep -q '^glilvan-replay: ilvan2.bin: .*past the end of the archive (1000 bytes)' refused.err ||
  fail "truncated archive: the message does not name the file and the problem: $(cat refused.err)"
echo "replay_script: ok"
