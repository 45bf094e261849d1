#!/usr/bin/env bash
# glilvan-replay driving the posing panel with the scene's own commands: F1, clicks on its
# widgets, typing into its fields, drags that begin on it or cross it, checked by the state
# lines, the pose files and screenshots. The panel's layout at 640 by 480 fixes the widget
# positions used below (x from the left, y from the top; the panel is the right 250 pixels).
set -euo pipefail
test_name=panel_replay
source "$(dirname "$0")/lib/replay_session.sh"

run() {
  "$replay" "$1.replay" >"$1.jsonl" 2>"$1.err" || fail "$1 failed: $(cat "$1.err")"
}

# Shown and hidden again: the scene moves into the area left of the panel's strip, and the
# panel leaves no trace.
cat >toggle.replay <<'SCRIPT'
frame
screenshot start.png
state
key F1
frame 2
state
screenshot shown.png
char a
frame
screenshot supersampled.png
char a
key F1
frame
state
screenshot hidden.png
SCRIPT
run toggle

# The bone tree, and drags that begin on the panel or cross it.
cat >mouse.replay <<'SCRIPT'
key F1
frame
# a click on "hip" in the tree
down left 441 91
up left 441 91
frame
state
# left and right drags that begin on the panel's empty foot and end over the scene
down left 500 465
move 450 400
move 200 200
up left 200 200
down right 500 465
move 200 300
up right 200 300
frame
state
# a drag that begins in the scene and crosses the panel
down left 300 200
move 500 200
up left 500 200
state
# hidden, the same press drags the scene
key F1
down right 500 465
move 510 465
up right 510 465
state
SCRIPT
run mouse

# The view switches and "Reset view" (Bones folded, View opened).
cat >view.replay <<'SCRIPT'
key F1
frame
down left 437 49
up left 437 49
frame
down left 437 253
up left 437 253
frame
down left 406 273
up left 406 273
frame
state
char s
state
down right 100 100
move 150 80
up right 150 80
state
down left 437 433
up left 437 433
frame
state
SCRIPT
run view

# The start of a script in the pose section: the panel shown, Bones folded, Pose opened.
pose_opened() {
  cat <<'SCRIPT'
key F1
frame
down left 437 49
up left 437 49
frame
down left 437 273
up left 437 273
frame
SCRIPT
}

# The pose section: a typed file name, Save as, a refused name, a turned hip put back by Rest
# pose, Undo, Load from.
{ pose_opened; cat <<'SCRIPT'; } >pose.replay
down left 500 313
up left 500 313
type sweat.txt
key BACKSPACE
type t
state
down left 425 333
up left 425 333
frame
state
char ]
key BACKSPACE
down left 550 353
up left 550 353
frame
state
down left 415 373
up left 415 373
state
down left 550 353
up left 550 353
down left 495 333
up left 495 333
frame
state
down left 500 313
up left 500 313
ctrl down
key A
ctrl up
type ../sweat.txt
down left 425 333
up left 425 333
state
SCRIPT
run pose

# Load from names a file that is not there, then, after `g` set the title, a load is declined:
# the first says there is nothing to load, the second says nothing.
{ pose_opened; cat <<'SCRIPT'; } >missing.replay
down left 500 313
up left 500 313
type nothere.txt
down left 495 333
up left 495 333
frame
state
char g
answer cancel
down left 495 333
up left 495 333
frame
state
SCRIPT
run missing

# "Selected bone to rest": the hip put to no rotation by Backspace, then back to its rest
# orientation by the button.
{ pose_opened; cat <<'SCRIPT'; } >rest.replay
char ]
key BACKSPACE
state
down left 475 413
up left 475 413
frame
state
SCRIPT
run rest

# Typed angles (Bones folded): Ctrl+click a field, type, Enter; then undo.
cat >angles.replay <<'SCRIPT'
key F1
frame
down left 437 49
up left 437 49
frame
ctrl down
down left 477 105
up left 477 105
ctrl up
type 30
key RETURN
frame
state
ctrl down
down left 477 125
up left 477 125
ctrl up
type 90
key RETURN
frame
state
screenshot locked.png
ctrl down
key Z
ctrl up
state
# the drag modes: two-bone IK is not offered for the root, chosen for l_hand
down left 530 233
up left 530 233
down left 510 213
up left 510 213
state
type ]]]]]]]]]]]]]
frame
down left 530 233
up left 530 233
frame
state
SCRIPT
run angles

# F1 while a field is held: dragged, then typed into. Hiding lets go of it, and the edit so
# far is one undo step; shown again, the field neither follows the mouse nor takes keys.
cat >hidden.replay <<'SCRIPT'
key F1
frame
down left 437 49
up left 437 49
frame
down left 477 105
move 487 105
move 497 105
key F1
up left 497 105
frame
state
key F1
move 540 105
move 560 105
frame
state
ctrl down
down left 477 125
up left 477 125
ctrl up
type 45
key F1
state
key F1
type 7
key RETURN
frame
state
SCRIPT
run hidden

# A library of 20,000 pose files (640 by 800, Bones folded, Library opened): each frame reads
# and renders at most 12 of them, a page shows 48, a file that poses no bone is marked and a
# click on it says so; Next turns the page and lets go of the thumbnails of the one left.
mkdir library
cp ilvan2.bin library/
python3 - library/poses <<'PY'
import os, sys
os.mkdir(sys.argv[1])
turn = "0 0.3826834 0 0.9238795 hip\n0 0 0.5 0.8660254 l_arm_upper\n"
unusable = {"0000-empty.txt": "", "0001-garbage.txt": "\x01\x7fnot a pose\n1 2 three\n",
            "0002-strangers.txt": "0 0 0 1 tail\n0 0.7071068 0 0.7071068 wing\n", "zz-garbage.txt": "garbage\n"}
for name, text in unusable.items():
    open(os.path.join(sys.argv[1], name), "w").write(text)
for i in range(3, 20000):
    open(os.path.join(sys.argv[1], "%05d.txt" % i), "w").write(turn)
PY
cat >library/library.replay <<'SCRIPT'
key F1
frame 2
down left 450 49
up left 450 49
frame 2
down left 450 313
up left 450 313
frame
state
frame
state
frame 5
state
frame
state
# the unusable first file, then the usable second one
down left 434 460
up left 434 460
state
down left 510 460
up left 510 460
state
# Next
down left 486 414
up left 486 414
state
frame
state
SCRIPT
(cd library && "$replay" --size 640x800 --archive ilvan2.bin library.replay >library.jsonl 2>library.err) ||
  fail "the library replay failed: $(cat library/library.err)"
# The Reference section (Bones folded): a file name typed and loaded, then hidden by its box.
python3 "$e2e_dir/png_image.py" solid ref.png 50 100 0 0 255
cat >reference.replay <<'SCRIPT'
key F1
frame
down left 437 49
up left 437 49
frame
down left 460 353
up left 460 353
frame
down left 500 373
up left 500 373
frame
type ref.png
frame
down left 430 393
up left 430 393
frame
state
screenshot reference.png
down left 405 429
up left 405 429
frame
state
SCRIPT
run reference
# The Keypoints section (Bones folded): a render's keypoints typed and fitted, then person 1,
# which the file has not.
cat >keypoints-job.json <<'JOB'
[{"prefix": "kp", "model": "ilvan2.bin", "camera": {"yaw": 30, "pitch": 10}, "outputs": ["openpose"]}]
JOB
"$build/glilvan-render" keypoints-job.json >/dev/null 2>keypoints-job.err ||
  fail "the keypoints render failed: $(cat keypoints-job.err)"
cat >keypoints.replay <<'SCRIPT'
key F1
frame
down left 437 49
up left 437 49
frame
down left 460 393
up left 460 393
frame
down left 500 413
up left 500 413
frame
type kp-openpose.json
frame
down left 467 453
up left 467 453
frame
state
down left 466 433
up left 466 433
frame
down left 467 453
up left 467 453
frame
state
SCRIPT
run keypoints

# The Characters section (Bones folded): a model file typed and added beside the first, then,
# with the panel hidden, '{' back to the first.
cat >characters.replay <<'SCRIPT'
key F1
frame
down left 437 49
up left 437 49
frame
down left 437 373
up left 437 373
frame
down left 500 393
up left 500 393
type ilvan2.bin
down left 445 413
up left 445 413
frame
state
key F1
char {
state
SCRIPT
run characters

python3 - <<'PY'
import json, math, struct, sys
from png_image import read_png_rows

def states(name):
    return [json.loads(line) for line in open(name + ".jsonl")]

def check(condition, what):
    if not condition:
        sys.exit("panel_replay: " + what)

def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]

def orientations(s):
    return [b["orientation"] for b in s["bones"]]

def near(a, b, tolerance):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))

# library
first, second, full, still, unusable_click, usable_click, turned, next_frame = states("library/library")
def reads(s):
    return s["library"]["thumbnails"] + len(s["library"]["unusable"])
check(first["library"]["poses"] == 20001 and first["library"]["page"] == 0, "the library lists every pose file")
check(reads(first) == 12 and reads(second) == 24, "a frame reads and renders 12 pose files at most")
check(reads(full) == 48 and reads(still) == 48, "a page holds 48 poses")
check(full["library"]["unusable"] == ["0000-empty.txt", "0001-garbage.txt", "0002-strangers.txt"],
      "empty, garbage and strangers' files are marked unusable; a file not yet due is not read")
check(unusable_click["title"] == "0000-empty.txt is not a pose this model can use." and
      unusable_click["undoSteps"] == 0, "a click on an unusable file says so and changes nothing")
check(usable_click["undoSteps"] == 1, "a click on a usable file applies it")
check(turned["library"]["page"] == 1 and turned["library"]["thumbnails"] == 0, "Next lets go of the page left")
check(next_frame["library"]["thumbnails"] == 12, "the next page fills in 12 a frame")

# shown and hidden
start, shown, hidden = states("toggle")
check(not start["panelVisible"] and shown["panelVisible"] and not hidden["panelVisible"], "F1 shows and hides")
check(shown["statusLines"] == start["statusLines"] == hidden["statusLines"], "the status text is the same")
w, h, _, before = read_png_rows("start.png")
_, _, _, panel = read_png_rows("shown.png")
_, _, _, after = read_png_rows("hidden.png")
check(after == before, "hiding the panel again gives the start picture pixel for pixel")
left = lambda rows: [row[:4 * (w - 250)] for row in rows]
# The scene has its own viewport left of the strip: the whole character is drawn there anew,
# narrower, and still as many of its pixels differ from the grey background.
grey = lambda rows: sum(rows[y][4 * x:4 * x + 3] != bytes([128, 128, 128]) for y in range(0, h, 2) for x in range(170, w - 250, 2))
check(left(panel) != left(before), "the scene is drawn in the area left of the strip")
check(grey(left(panel)) > 0.5 * grey(left(before)), "the character is drawn left of the strip")
check(sum(panel[y][4 * x:4 * x + 4] != before[y][4 * x:4 * x + 4] for y in range(0, h, 4) for x in range(w - 250, w, 4)) > 2000,
      "the panel is drawn in its strip")
# A supersampled frame shows the same scene in the same area left of the strip: the character's
# pixels (rows above its feet, clear of the status text and the markers the plain frame adds)
# lie where the plain frame has them, and the panel is drawn over its strip as before
_, _, _, smooth = read_png_rows("supersampled.png")
def centre(rows):
    xs = [x for y in range(60, 220, 2) for x in range(0, w - 250) if rows[y][4 * x:4 * x + 3] != bytes([128, 128, 128])]
    return sum(xs) / len(xs)
check(abs(centre(smooth) - centre(panel)) < 3, "the supersampled scene lies left of the strip where the plain one does")
# (its frame time read-out aside)
check(sum(smooth[y][4 * (w - 250):] == panel[y][4 * (w - 250):] for y in range(0, h, 8)) >= 0.9 * h / 8,
      "the panel is drawn over its strip")

# mouse
clicked, panel_drags, crossing, hidden_drag = states("mouse")
check(clicked["selectedBone"] == "hip" and clicked["selectedBoneIndex"] == 1, "a click in the tree selects hip")
check(not clicked["dragging"] and orientations(clicked) == orientations(start), "the click starts no drag")
check(orientations(panel_drags) == orientations(clicked), "a drag begun on the panel leaves the pose alone")
check(panel_drags["cameraYaw"] == 0 and panel_drags["cameraPitch"] == 0, "a right drag begun on the panel leaves the camera")
check(panel_drags["undoSteps"] == 0 and not panel_drags["dragging"], "no drag, no undo step")
check(crossing["bones"][1]["orientation"] != clicked["bones"][1]["orientation"], "a scene drag crossing the panel turns hip")
check(crossing["lastMouse"] == [500, 200] and crossing["undoSteps"] == 1, "the scene drag followed the pointer over the panel")
check(hidden_drag["cameraYaw"] == f32(10 * f32(0.3)), "with the panel hidden its place is the scene's")

# view
boxed, lettered, turned, reset = states("view")
check(boxed["softShadows"] and not boxed["wireframe"] and not boxed["supersampling"], "the check box turns soft shadows on")
check(not lettered["softShadows"], "the letter s still toggles when no text field has the keyboard")
check(turned["cameraYaw"] != 0 and turned["cameraPitch"] != 0, "the right drag turned the camera")
check(reset["cameraYaw"] == 0 and reset["cameraPitch"] == 0 and reset["cameraDistance"] == 500, "Reset view")

# pose
typed, saved, all_reset, undone, loaded, refused = states("pose")
for what in ("softShadows", "wireframe", "supersampling", "moveModelMode", "clipPlaneMode"):
    check(not typed[what], "typing a file name toggled " + what)
check(orientations(typed) == orientations(start), "typing a file name changed the pose")
check(saved["messageBoxes"] == [{"caption": "GLIlvan", "text": "Save to sweat.txt?", "answer": "ok"}], "Save as asks")
lines = open("sweat.txt").read().splitlines()
check(len(lines) == 32 and lines[1].endswith(" hip"), "sweat.txt holds the pose")
check(orientations(all_reset) == orientations(start) and all_reset["undoSteps"] == 2,
      "Rest pose puts back the start pose as one undo step")
check(undone["bones"][1]["orientation"] == [0, 0, 0, 1] and undone["redoSteps"] == 1, "Undo puts the pose back")
check(loaded["messageBoxes"] == [{"caption": "GLIlvan", "text": "Load from sweat.txt?", "answer": "ok"}], "Load from asks")
check(all(near(a, b, 5e-7) for a, b in zip(orientations(loaded), orientations(start))), "Load from loads the saved pose")
check(refused["messageBoxes"] == [{"caption": "Error", "text":
      "Could not save ../sweat.txt: the name must not contain a path separator", "answer": "ok"}], "a path is refused")

# missing
missing, declined = states("missing")
check(missing["title"] == "No nothere.txt to load" and missing["undoSteps"] == 0, "Load from says there is no file")
check(declined["title"] == "Dropped Ilvan to the floor." and
      declined["messageBoxes"] == [{"caption": "GLIlvan", "text": "Load from nothere.txt?", "answer": "cancel"}],
      "a declined load says nothing")

# rest
turned, rested = states("rest")
hip = rested["bones"][1]
check(turned["bones"][1]["orientation"] == [0, 0, 0, 1] and hip["restOrientation"] != [0, 0, 0, 1],
      "Backspace gave the hip no rotation, away from its rest")
check(hip["orientation"] == hip["restOrientation"] and rested["undoSteps"] == turned["undoSteps"] + 1,
      "Selected bone to rest puts the hip back to its rest orientation as one undo step")

# angles
heading, locked, undone, root_modes, hand = states("angles")
s, c = math.sin(math.radians(15)), math.cos(math.radians(15))
check(near(heading["bones"][0]["orientation"], [0, s, 0, c], 1e-12), "heading 30 typed sets the orientation exactly")
check(heading["undoSteps"] == 1, "a typed angle is one undo step")
r = math.sqrt(0.5)
check(near(locked["bones"][0]["orientation"], [r * c, r * s, -r * s, r * c], 1e-12), "pitch 90 typed after heading 30")
check(locked["undoSteps"] == 2, "each typed angle is a step")
check(near(undone["bones"][0]["orientation"], [0, s, 0, c], 1e-12), "Ctrl+Z takes the pitch back")
check(root_modes["dragModeName"] == "pitch", "the mode buttons choose, and two-bone IK is not offered for the root")
check(hand["selectedBone"] == "l_hand" and hand["dragModeName"] == "two-bone IK", "two-bone IK chosen for l_hand")

# hidden
dragged, shown, typed, typed_shown = states("hidden")
check(not dragged["panelVisible"] and dragged["undoSteps"] == 1, "hiding ends the held field's edit as one step")
check(dragged["bones"][0]["orientation"] != [0, 0, 0, 1], "the drag on the field turned the root")
check(shown["bones"][0]["orientation"] == dragged["bones"][0]["orientation"], "a released field does not follow the mouse")
check(typed["undoSteps"] == 2, "hiding ends the typed edit as one step")
check(typed_shown["bones"][0]["orientation"] == typed["bones"][0]["orientation"] and typed_shown["undoSteps"] == 2,
      "keys after the panel was hidden and shown do not reach the field typed into before")
# reference
loaded, unticked = states("reference")
check(loaded["reference"] == {"path": "ref.png", "shown": True, "opacity": 1.0}, "Load from reads the named image")
_, _, _, picture = read_png_rows("reference.png")
# 480 high and 240 wide, centred in the 390 pixels left of the panel: x from 75 to 315
check(picture[100][4 * 80:4 * 80 + 3] == bytes([0, 0, 255]) and picture[100][4 * 70:4 * 70 + 3] == bytes([128, 128, 128]),
      "the image is drawn behind the scene, centred left of the panel")
check(unticked["reference"]["shown"] is False, "the Shown box hides it")

# characters
added, back = states("characters")
check(added["title"] == "Added Ilvan from ilvan2.bin." and added["currentModelIndex"] == 1,
      "Add character adds the named file's character and makes it current")
check(added["modelPosition"][0] > 0 and orientations(added) == orientations(start), "the added character stands beside the first")
check(back["currentModelIndex"] == 0 and back["modelPosition"] == [0, 0, 0], "{ goes back to the first")
# keypoints
fitted, refused = states("keypoints")
check(fitted["title"].startswith("Fitted kp-openpose.json: the worst point ") and fitted["title"].endswith(" px off"),
      "Fit to keypoints says how far the worst point stayed off: " + fitted["title"])
check(fitted["undoSteps"] == 1 and abs(fitted["cameraYaw"] - 30) < 5, "the fit is one undo step and finds the camera")
check(len(refused["messageBoxes"]) == 1 and "no person 1" in refused["messageBoxes"][0]["text"],
      "a person the file has not is refused in a box")
check(orientations(refused) == orientations(fitted) and refused["undoSteps"] == 1, "a refused fit changes nothing")
PY

echo "panel_replay: ok"
