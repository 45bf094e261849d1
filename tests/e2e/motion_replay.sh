#!/usr/bin/env bash
# Pose keys in glilvan-replay and a glTF viewer: two keys (the rest pose at 0 s, the wave
# starter pose at 1 s) are set with k, stepped between, saved as BVH with Ctrl+S and exported as
# an animation with Ctrl+E; read back with --motion, the pose at a time is the slerp of the two
# keys and each key change is an undo step; a half-blended, mirrored apply of a pose file turns
# the bones half way to the mirrored pose; the animation ilvan-archive export --motion writes,
# played by three.js to 1 s and to 0.5 s, puts every joint where the program's own pose at that
# time puts it; and a click in the panel's library applies a pose of poses/.
set -euo pipefail
test_name=motion_replay
source_dir=${GLILVAN_SOURCE_DIR:?GLILVAN_SOURCE_DIR names the source directory}
source "$(dirname "$0")/lib/replay_session.sh"
cp "$source_dir/poses/wave.txt" wave.txt

cat >keys.replay <<'SCRIPT'
answer ok
char k
key 39
state
time 1
apply wave.txt
char k
state
key 37
state
ctrl down
key 37
key 39
state
key S
key E
ctrl up
state
SCRIPT
"$build/glilvan-replay" --archive ilvan2.bin keys.replay >keys.json 2>keys.log || fail "replay failed: $(cat keys.log)"
[ -f Ilvan.bvh ] || fail "Ctrl+S wrote no Ilvan.bvh"
python3 - <<'PY' || fail "Ctrl+E wrote no animation of the keys"
import json, struct
data = open("Ilvan.glb", "rb").read()
length, kind = struct.unpack_from("<II", data, 12)
document = json.loads(data[20:20 + length])
animations = document["animations"]
assert len(animations) == 1 and len(animations[0]["channels"]) == 33, animations
times = document["accessors"][animations[0]["samplers"][0]["input"]]
assert times["count"] == 2 and times["max"] == [1.0], times
PY

cat >read.replay <<'SCRIPT'
answer ok
state
time 0.5
state
key F2
time 1
state
ctrl down
key Z
ctrl up
state
ctrl down
key Y
ctrl up
time 0
apply wave.txt mirror blend 0.5
state
SCRIPT
"$build/glilvan-replay" --archive ilvan2.bin --motion Ilvan.bvh read.replay >read.json 2>read.log ||
  fail "replay --motion failed: $(cat read.log)"
cp Ilvan.txt half.txt

python3 - "$source_dir/poses/wave.txt" <<'PY' || fail "the replays' states are wrong"
import json, math, sys
keys = [json.loads(line) for line in open("keys.json")]
read = [json.loads(line) for line in open("read.json")]
wave = {}
# The bones' lines; the rest lines that follow them give the sample's rest.
for line in open(sys.argv[1]):
    if "@rest" in line.split():
        continue
    x, y, z, w, name = line.split()
    wave[name] = (float(x), float(y), float(z), float(w))

def near(a, b, tolerance=2e-5):
    sign = -1.0 if sum(p * q for p, q in zip(a, b)) < 0 else 1.0
    return all(abs(p - sign * q) <= tolerance for p, q in zip(a, b))

def slerp(a, b, t):
    d = sum(p * q for p, q in zip(a, b))
    if d < 0:
        b, d = [-q for q in b], -d
    angle = math.acos(min(1.0, d))
    if angle < 1e-9:
        return a
    s = math.sin(angle)
    return [(math.sin((1 - t) * angle) * p + math.sin(t * angle) * q) / s for p, q in zip(a, b)]

assert keys[0]["keys"] == [0.0] and abs(keys[0]["time"] - 1 / 30) < 1e-12, keys[0]["time"]
assert keys[1]["keys"] == [0.0, 1.0], keys[1]["keys"]
assert abs(keys[2]["time"] - 29 / 30) < 1e-12, keys[2]["time"]
# Ctrl+Left from 29/30 s goes to the key at 0, Ctrl+Right on to the key at 1 s.
assert keys[3]["time"] == 1.0, keys[3]["time"]
assert keys[4]["undoSteps"] == keys[1]["undoSteps"], "a key change left a pose step"
rest = {b["name"]: b["orientation"] for b in read[0]["bones"]}
assert read[0]["keys"] == [0.0, 1.0], read[0]["keys"]
for bone in read[1]["bones"]:
    want = slerp(rest[bone["name"]], wave[bone["name"]], 0.5)
    assert near(bone["orientation"], want), (bone["name"], bone["orientation"], want)
# Undo takes back the load of the motion (its one key change), redo puts it back.
assert read[3]["keys"] == [] and read[3]["title"] == "Undo: motion load", read[3]["title"]
mirrored = {"l_" + n[2:] if n.startswith("r_") else "r_" + n[2:] if n.startswith("l_") else n: q for n, q in wave.items()}
for bone in read[4]["bones"]:
    q = mirrored[bone["name"]]
    want = slerp(rest[bone["name"]], (q[0], -q[1], -q[2], q[3]), 0.5)
    assert near(bone["orientation"], want), (bone["name"], bone["orientation"], want)
assert read[4]["keys"] == [0.0, 1.0]
PY

# The program's pose at 0.5 s (saved by F2 above) and at 1 s, exported still, against the
# animation played to those times by three.js.
printf 'answer ok\ntime 1\nkey F2\n' >one.replay
"$build/glilvan-replay" --archive ilvan2.bin --motion Ilvan.bvh one.replay >/dev/null 2>one.log || fail "$(cat one.log)"
"$build/ilvan-archive" export --pose half.txt ilvan2.bin half.glb
"$build/ilvan-archive" export --pose Ilvan.txt ilvan2.bin one.glb
"$build/ilvan-archive" export --motion Ilvan.bvh ilvan2.bin moving.glb
"$source_dir/scripts/view-gltf" half.glb half.png >half.json 2>view.log || fail "$(cat view.log)"
"$source_dir/scripts/view-gltf" one.glb one.png >one.json 2>view.log || fail "$(cat view.log)"
"$source_dir/scripts/view-gltf" --time 0.5 moving.glb moving-half.png >moving-half.json 2>view.log || fail "$(cat view.log)"
"$source_dir/scripts/view-gltf" --time 1 moving.glb moving-one.png >moving-one.json 2>view.log || fail "$(cat view.log)"
python3 - <<'PY' || fail "the viewer's animation differs from the program's pose"
import json
for still, moving in (("half.json", "moving-half.json"), ("one.json", "moving-one.json")):
    a = json.load(open(still))["nodes"]
    b = json.load(open(moving))["nodes"]
    assert a.keys() == b.keys()
    for name in a:
        gap = max(abs(p - q) for p, q in zip(a[name], b[name]))
        assert gap < 1e-3, (still, name, a[name], b[name])
hand = json.load(open("moving-one.json"))["nodes"]["r_hand"]
rest = json.load(open("moving-half.json"))["nodes"]["r_hand"]
assert hand[1] > rest[1], "the waving hand is not raised at 1 s"
PY
# A capture that cannot go on the character stops the start with what is wrong and where.
printf 'HIERARCHY\nROOT Hips\n{\nOFFSET 0 0 0\nCHANNELS 3 Zrotation Xrotation Yrotation\nEnd Site\n{\nOFFSET 0 1 0\n}\n}\nMOTION\nFrames: 2\nFrame Time: 0.1\n0 0 0\n' >short.bvh
status=0
"$build/glilvan-replay" --archive ilvan2.bin --motion short.bvh keys.replay >/dev/null 2>short.log || status=$?
[ "$status" -eq 1 ] || fail "a short capture gave exit status $status"
grep -q "short.bvh: line 14: the file ends after 1 of the 2 frames it declares" short.log ||
  fail "the short capture's message: $(cat short.log)"
# A header claiming more frames than a motion may hold is refused before any frame is read.
sed 's/Frames: 2/Frames: 25000000/' short.bvh >endless.bvh
status=0
"$build/glilvan-replay" --archive ilvan2.bin --motion endless.bvh keys.replay >/dev/null 2>endless.log || status=$?
[ "$status" -eq 1 ] || fail "an endless capture gave exit status $status"
grep -q "endless.bvh: line 12: 25000000 frames are more than a motion of 1 joint may hold: at most 262144" endless.log ||
  fail "the endless capture's message: $(cat endless.log)"

# The panel's library lists poses/ beside the archive; a click on a pose applies it, one undo step.
mkdir -p poses
cp wave.txt poses/
cat >library.replay <<'SCRIPT'
key F1
frame 2
# the Bones header (closed, so the rest of the panel does not move with the window's height),
# the Library header, then the first (only) pose's thumbnail under the blend slider
down left 450 49
up left 450 49
frame 2
down left 450 313
up left 450 313
frame 2
down left 434 437
up left 434 437
frame
state
SCRIPT
"$build/glilvan-replay" --size 640x800 --archive ilvan2.bin library.replay >library.json 2>library.log ||
  fail "the library replay failed: $(cat library.log)"
python3 - "$source_dir/poses/wave.txt" <<'PY' || fail "the library's click did not apply the pose"
import json, sys
state = json.loads(open("library.json").readline())
wave = {line.split()[4]: [float(v) for v in line.split()[:4]] for line in open(sys.argv[1]) if "@rest" not in line.split()}
assert state["undoSteps"] == 1, state["undoSteps"]
for bone in state["bones"]:
    assert all(abs(p - q) < 1e-6 for p, q in zip(bone["orientation"], wave[bone["name"]])), bone
PY
echo "motion_replay: keys, BVH, apply, the library and the viewer's animation agree"
