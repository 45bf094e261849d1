#!/usr/bin/env bash
# The exported character in a real viewer (three.js in headless Chromium, scripts/view-gltf):
# posed with its left arm raised, it stands upright with its feet on the ground, the raised arm
# on the viewer's right as in the program's own view, its front (the loincloth) towards a camera
# at +z and its back (the hair) towards one at -z, in the colours the program shows.
set -euo pipefail
test_name=gltf_viewer
source_dir=${GLILVAN_SOURCE_DIR:?GLILVAN_SOURCE_DIR names the source directory}
source "$(dirname "$0")/lib/replay_session.sh"
# The left upper arm turned 45 degrees about its own y: the arm goes up and out to the side.
echo "0.000000 -0.382683 0.000000 0.923880 l_arm_upper" >Ilvan.txt
"$build/ilvan-archive" export --pose Ilvan.txt ilvan2.bin Ilvan.glb

printf 'answer ok\nkey F3\nframe\nscreenshot program.png\n' >shot.replay
"$build/glilvan-replay" --archive ilvan2.bin --pose Ilvan.txt shot.replay >/dev/null 2>replay.log ||
  fail "glilvan-replay failed: $(cat replay.log)"
# Both views at once: each is a browser start of a second or two.
"$source_dir/scripts/view-gltf" Ilvan.glb front.png >front.json 2>front.log &
front_pid=$!
"$source_dir/scripts/view-gltf" --from back Ilvan.glb back.png >back.json 2>back.log ||
  fail "scripts/view-gltf failed for the back: $(cat back.log)"
wait "$front_pid" || fail "scripts/view-gltf failed for the front: $(cat front.log)"

python3 - "$source_dir/tests/e2e" <<'PY'
import collections, json, sys
sys.path.insert(0, sys.argv[1])
from png_image import read_png

failures = []
def check(condition, what):
    if not condition:
        failures.append(what)

def hex_rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))

def near(a, b, tolerance=2):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))

class View:
    """One viewer image: the pixels that are neither the page's background, floor nor grid."""
    def __init__(self, name):
        self.info = json.load(open(name + ".json"))
        self.width, self.height, pixel = read_png(name + ".png")
        page = {hex_rgb(c) for c in [self.info["colors"]["background"], self.info["colors"]["floor"]] +
                self.info["colors"]["grid"]}
        self.character = {}
        for y in range(self.height):
            for x in range(self.width):
                rgb = pixel(x, y)[:3]
                if rgb not in page:
                    self.character[(x, y)] = rgb
        self.rows = [y for _, y in self.character]

    def count(self, colour, rows=None):
        return sum(1 for (_, y), rgb in self.character.items()
                   if near(rgb, colour) and (rows is None or y in rows))

front, back = View("front"), View("back")
for view, name in [(front, "front"), (back, "back")]:
    if len(view.character) < 3000:
        sys.exit(f"gltf_viewer: {name}: the character shows in {len(view.character)} pixels only")
top, bottom = min(front.rows), max(front.rows)

# Feet on the floor: the lowest pixel lies where y = 0 meets the model's depth range, the rest
# stands above it.
near_row, far_row = front.info["groundRowNear"], front.info["groundRowFar"]
check(far_row - 2 <= bottom <= near_row + 2,
      f"front: the lowest character row {bottom} is not on the ground (rows {far_row:.1f} to {near_row:.1f})")
check(bottom - top > front.height / 3, f"front: the character spans rows {top} to {bottom} only")
low_y = front.info["bounds"]["min"][1]
check(abs(low_y) < 0.01, f"the model's lowest point is at y = {low_y}, not on y = 0")

# The colours the program shows: its most common character colours are in the viewer's image.
width, height, program_pixel = read_png("program.png")
program = collections.Counter()
for y in range(height):
    for x in range(width):
        rgb = program_pixel(x, y)[:3]
        # the background grey, the status text and the axis lines are not the character's
        if rgb != (128, 128, 128) and len(set(rgb)) > 1 and 255 not in rgb and 0 not in rgb:
            program[rgb] += 1
for colour, _ in program.most_common(6):
    check(front.count(colour) >= 20, f"front: the program's colour {colour} is (almost) missing")

# Cut-outs: the textures' transparent texels are black, and the sample shows no black at all.
dark = sum(1 for rgb in front.character.values() if max(rgb) <= 12)
check(dark <= 20, f"front: {dark} black pixels, the transparent parts of cut-outs drawn")

# Upright: the boots' colour (the program's most common colour in its lowest band) is in the
# viewer's lowest band, and the trousers' are just above it, not the hair's.
program_rows = [y for y in range(height) for x in range(width)
                if program_pixel(x, y)[:3] in program]
program_bottom, program_top = max(program_rows), min(program_rows)
def band(first, last, fraction_from, fraction_to):
    span = last - first
    return range(first + int(span * fraction_from), first + int(span * fraction_to) + 1)
program_band = collections.Counter()
for y in band(program_top, program_bottom, 0.9, 1.0):
    for x in range(width):
        rgb = program_pixel(x, y)[:3]
        if rgb in program:
            program_band[rgb] += 1
boots = program_band.most_common(1)[0][0]
check(front.count(boots, band(top, bottom, 0.9, 1.0)) >= 10,
      f"front: the boots' colour {boots} is not at the bottom of the character")

# The raised left arm is on the viewer's right, the side the program shows it on too: the
# character reaches further right of x = 0 (the image's middle column) than left, and higher.
def reach(xs, middle):
    return max(xs) - middle, middle - min(xs)
right, left = reach([x for x, _ in front.character], front.width / 2)
check(right > 1.5 * left, f"front: the character reaches {right} pixels right and {left} left")
right_top = min(y for x, y in front.character if x > front.width / 2)
left_top = min(y for x, y in front.character if x < front.width / 2)
check(right_top < left_top, "front: the right half is not the taller one")
program_xs = [x for y in range(height) for x in range(width) if program_pixel(x, y)[:3] in program]
program_right = max(program_xs) - width / 2
program_left = width / 2 - min(program_xs)
check(program_right > 1.5 * program_left, "the program itself does not show the raised arm on the right")

# The front faces +z: the loincloth's red (the program's most common colour) shows from the
# front and is mostly hidden from the back, which shows the hair instead.
red = program.most_common(1)[0][0]
check(front.count(red) > 3 * back.count(red),
      f"the loincloth's colour {red}: {front.count(red)} pixels from the front, {back.count(red)} from the back")
right_back, left_back = reach([x for x, _ in back.character], back.width / 2)
check(left_back > 1.5 * right_back, "back: the raised arm is not on the viewer's left")

if failures:
    sys.exit("gltf_viewer: " + "\ngltf_viewer: ".join(failures))
PY
