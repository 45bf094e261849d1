#!/usr/bin/env bash
# The README's round trip from keypoints back to a pose, run as written there (all but the last
# line, which opens a window): the walk drawn from the front with its keypoints, fitted and
# saved, then the fitted pose and the walk drawn from the side.
set -euo pipefail
test_name=readme_fit_round_trip
source "$(dirname "$0")/lib/replay_session.sh"
source_dir=${GLILVAN_SOURCE_DIR:?GLILVAN_SOURCE_DIR names the source tree}
cp -r "$source_dir/poses" .

# The first sh block after the section's heading.
awk '/^### From keypoints back to a pose/ { inSection = 1 }
     inSection && /^```sh$/ { inBlock = 1; next }
     inBlock && /^```$/ { exit }
     inBlock' "$source_dir/README.md" >round-trip.sh
grep -q '^glilvan-render front.json$' round-trip.sh || fail "the README's round trip is not where it was looked for"
grep -v '^glilvan --fit' round-trip.sh >commands.sh
PATH="$build:$PATH" bash -e commands.sh >commands.out 2>commands.err || fail "the round trip failed: $(cat commands.err)"

python3 - <<'PY'
import json, sys
from png_image import read_png_rows

def check(condition, what):
    if not condition:
        sys.exit("readme_fit_round_trip: " + what)

def figure(path):
    """The pixels of the figure (neither the background nor the black of its shadow) and their box."""
    width, height, channels, rows = read_png_rows(path)
    background = rows[0][0:3]
    points = [(x, y) for y in range(height) for x in range(width)
              if rows[y][channels * x:channels * x + 3] != background and max(rows[y][channels * x:channels * x + 3]) >= 40]
    if not points:
        return 0, (0, 0, 0, 0)
    xs, ys = [x for x, _ in points], [y for _, y in points]
    return len(points), (min(xs), max(xs), min(ys), max(ys))

people = json.load(open("out/front-openpose.json"))["people"]
check(len(people) == 1 and all(c == 1 for c in people[0]["pose_keypoints_2d"][2::3]), "the front view finds every point")
fitted = [line.split() for line in open("out/fitted.txt")]
check(len(fitted) == 33 and fitted[-1][4] == "@position", "the fitted pose holds every bone and the placement")
check(figure("out/front-color.png")[0] > 10000, "the front view shows the figure")
(side, side_box), (walk, walk_box) = figure("out/side-color.png"), figure("out/walk-side-color.png")
check(abs(side - walk) < 0.15 * walk and all(abs(a - b) <= 15 for a, b in zip(side_box, walk_box)),
      "the fitted pose from the side covers what the walk does: %d pixels in %s against %d in %s" %
      (side, side_box, walk, walk_box))
PY
echo "readme_fit_round_trip: ok"
