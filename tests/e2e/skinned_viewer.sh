#!/usr/bin/env bash
# A skinned character in a real viewer (three.js in headless Chromium, scripts/view-gltf): the
# rigged humanoid of tests/gltf/data opened as glTF, its left arm raised and bent at the elbow,
# exported skinned, shows in the viewer as the program shows it: the same silhouette, in the
# same proportions, the raised arm on the same side, and inside it the same colours (a mean
# Delta E under 4 per cell, where the 16-colour palettes of the archive's texture gave 4.2).
set -euo pipefail
source_dir=${GLILVAN_SOURCE_DIR:?GLILVAN_SOURCE_DIR names the source directory}
test_name=skinned_viewer
source "$(dirname "$0")/lib/replay_session.sh"

cp "$source_dir/tests/gltf/data/suite_humanoid.glb" character.glb
"$build/ilvan-archive" import character.glb character.bin >/dev/null
"$build/ilvan-archive" inspect character.bin >bones.json
# The upper arm turned 70 degrees up and the forearm 50 more, both about the line of sight,
# from their rest orientations.
python3 - <<'PY' >Pose.txt
import json, math
bones = {b["name"]: b for b in json.load(open("bones.json"))["bones"]}
def product(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return [aw * bx + ax * bw + ay * bz - az * by, aw * by + ay * bw + az * bx - ax * bz,
            aw * bz + az * bw + ax * by - ay * bx, aw * bw - ax * bx - ay * by - az * bz]
def rotate(q, v):
    x, y, z, w = q
    n = x * x + y * y + z * z + w * w
    p = product(product(q, [v[0], v[1], v[2], 0.0]), [-x, -y, -z, w])
    return [c / n for c in p[:3]]
for name, degrees in [("l_arm_upper", -70.0), ("l_arm_lower", -50.0)]:
    bone = bones[name]
    world = bone["worldOrientation"]
    axis = rotate([-world[0], -world[1], -world[2], world[3]], [0.0, 0.0, 1.0])
    half = math.radians(degrees) / 2
    turn = [c * math.sin(half) for c in axis] + [math.cos(half)]
    q = product(bone["orientation"], turn)
    print(f"{q[0]:.9f} {q[1]:.9f} {q[2]:.9f} {q[3]:.9f} {name}")
PY
"$build/ilvan-archive" export --pose Pose.txt character.glb posed.glb
printf 'answer ok\nkey F3\nframe\nscreenshot program.png\n' >shot.replay
"$replay" --archive character.glb --pose Pose.txt shot.replay >/dev/null 2>replay.log ||
  fail "glilvan-replay failed: $(cat replay.log)"
"$source_dir/scripts/view-gltf" posed.glb viewer.png >viewer.json 2>viewer.log ||
  fail "scripts/view-gltf failed: $(cat viewer.log)"

python3 - <<'PY'
import json, math, sys
from png_image import read_png

def hex_rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))

def silhouette(name, is_character):
    width, height, pixel = read_png(name)
    return {(x, y) for y in range(height) for x in range(width) if is_character(pixel(x, y)[:3])}

# The program: neither the background grey, nor the status text's greys, nor the axes' and
# shadow's pure colours.
program = silhouette("program.png", lambda rgb: rgb != (128, 128, 128) and len(set(rgb)) > 1 and
                     255 not in rgb and 0 not in rgb)
info = json.load(open("viewer.json"))
page = {hex_rgb(c) for c in [info["colors"]["background"], info["colors"]["floor"]] + info["colors"]["grid"]}
viewer = silhouette("viewer.png", lambda rgb: rgb not in page)

failures = []
def check(condition, what):
    if not condition:
        failures.append(what)

# Each silhouette scaled into a 40 by 40 grid by its own bounds, so that the two cameras'
# distances and fields of view do not matter.
def grid(points):
    xs = [x for x, _ in points]
    ys = [y for _, y in points]
    left, top = min(xs), min(ys)
    width, height = max(xs) - left + 1, max(ys) - top + 1
    cells = {(40 * (x - left) // width, 40 * (y - top) // height) for x, y in points}
    return cells, width / height, (xs, ys)

for name, points in [("program", program), ("viewer", viewer)]:
    check(len(points) > 1500, f"{name}: the character shows in {len(points)} pixels only")
if failures:
    sys.exit("skinned_viewer: " + "\nskinned_viewer: ".join(failures))
program_cells, program_aspect, program_xy = grid(program)
viewer_cells, viewer_aspect, viewer_xy = grid(viewer)
check(abs(program_aspect - viewer_aspect) < 0.08 * program_aspect,
      f"the silhouettes' width to height: {program_aspect:.3f} in the program, {viewer_aspect:.3f} in the viewer")
overlap = len(program_cells & viewer_cells) / len(program_cells | viewer_cells)
check(overlap > 0.75, f"the silhouettes share {overlap:.2f} of their cells")

# The colours: where both silhouettes cover a cell and its four neighbours, the mean colours of
# the cell's pixels in the two pictures differ little (CIE 1976 Delta E), as both show the
# character's own image and colours unlit.
def lab(rgb):
    def linear(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    xyz = (0.4124 * r + 0.3576 * g + 0.1805 * b, 0.2126 * r + 0.7152 * g + 0.0722 * b,
           0.0193 * r + 0.1192 * g + 0.9505 * b)
    f = [t ** (1 / 3) if t > 0.008856 else 7.787 * t + 16 / 116
         for t in (xyz[0] / 0.95047, xyz[1], xyz[2] / 1.08883)]
    return 116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])

def cell_colours(name, points):
    _, _, pixel = read_png(name)
    xs = [x for x, _ in points]
    ys = [y for _, y in points]
    left, top = min(xs), min(ys)
    width, height = max(xs) - left + 1, max(ys) - top + 1
    sums = {}
    for x, y in points:
        total = sums.setdefault((40 * (x - left) // width, 40 * (y - top) // height), [0.0, 0.0, 0.0, 0])
        for k, c in enumerate(pixel(x, y)[:3]):
            total[k] += c
        total[3] += 1
    return {cell: tuple(c / total[3] for c in total[:3]) for cell, total in sums.items()}

program_colours = cell_colours("program.png", program)
viewer_colours = cell_colours("viewer.png", viewer)
inner = [(x, y) for x, y in program_cells & viewer_cells
         if all(n in program_cells and n in viewer_cells for n in [(x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)])]
check(len(inner) > 100, f"only {len(inner)} cells lie inside both silhouettes")
if inner:
    differences = [math.dist(lab(program_colours[c]), lab(viewer_colours[c])) for c in inner]
    mean_difference = sum(differences) / len(differences)
    print(f"silhouette overlap {overlap:.3f}, mean colour difference {mean_difference:.2f} over {len(inner)} cells")
    check(mean_difference < 4.0, f"the colours differ by a mean Delta E of {mean_difference:.2f} over {len(inner)} cells")

# The raised arm: the highest point of the silhouette is on the right half in both.
def highest_side(xy):
    xs, ys = xy
    top = min(ys)
    middle = (min(xs) + max(xs)) / 2
    return "right" if sum(x for x, y in zip(xs, ys) if y == top) / ys.count(top) > middle else "left"
check(highest_side(program_xy) == "right", "the program does not show the raised arm on the right")
check(highest_side(viewer_xy) == highest_side(program_xy), "the viewer shows the raised arm on the other side")

if failures:
    sys.exit("skinned_viewer: " + "\nskinned_viewer: ".join(failures))
PY
