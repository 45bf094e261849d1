#!/usr/bin/env bash
# Readable overlays through glilvan-replay: the View switch and its state field, the drag-mode
# marker drawn as an outline that leaves the bone in sight, and the status text outlined so it
# reads over a white reference image, which turns the outline on by itself. With the switch off
# (and no reference shown) the frames are the plain ones, byte for byte. At 640 by 800 the
# panel's View section (Bones folded) shows the switch at (406, 553).
set -euo pipefail
test_name=overlay_replay
source "$(dirname "$0")/lib/replay_session.sh"

run() {
  "$replay" --size 640x800 "$1.replay" >"$1.jsonl" 2>"$1.err" || fail "$1 failed: $(cat "$1.err")"
}

# Selects the bone `count` steps on with `]` (or back with `[`).
steps() {
  for ((i = 0; i < $2; ++i)); do echo "char $1"; done
}

# The switch clicked in the panel's View section, the panel hidden again.
click_switch() {
  printf 'key F1\nframe\ndown left 406 553\nup left 406 553\nframe\nstate\nkey F1\nframe\n'
}

# The marker of l_arm_lower (bone 12) and of r_boot2 (bone 31), close up, with the switch off,
# on, and off again.
{
  printf 'key F1\nframe\ndown left 437 49\nup left 437 49\nframe\ndown left 437 253\nup left 437 253\nframe\n'
  printf 'key F1\nmove 320 300\nwheel 6\n'
  steps ']' 12
  printf 'frame\nstate\nscreenshot off-arm.png\n'
  steps ']' 19
  printf 'frame\nscreenshot off-boot.png\n'
  click_switch
  printf 'screenshot on-boot.png\n'
  steps '[' 19
  printf 'frame\nscreenshot on-arm.png\n'
  click_switch
  printf 'screenshot back-arm.png\n'
} >marker.replay
run marker

# The status text over the grey background, over a white reference image, and with the image
# hidden again by `r`.
python3 "$e2e_dir/png_image.py" solid white.png 640 800 255 255 255
cat >text.replay <<'SCRIPT'
frame
state
screenshot text-plain.png
reference white.png
frame
state
screenshot text-reference.png
char r
frame
state
screenshot text-hidden.png
SCRIPT
run text

cmp -s off-arm.png back-arm.png || fail "the marker with the switch turned off again is not the plain one"
cmp -s text-plain.png text-hidden.png || fail "the text with the reference hidden again is not the plain one"

python3 - <<'CHECK' || fail "the readable overlays are not as expected"
import json, sys
from png_image import read_png_rows

def states(name):
    return [json.loads(line) for line in open(name + ".jsonl")]

marker = states("marker")
assert [s["readableOverlays"] for s in marker] == [False, True, False], [s["readableOverlays"] for s in marker]
assert marker[0]["selectedBone"] == "l_arm_lower", marker[0]["selectedBone"]
text = states("text")
assert [s["readableOverlays"] for s in text] == [False, False, False], "a reference image leaves the switch alone"
assert [s["reference"]["path"] != "" and s["reference"]["shown"] for s in text] == [False, True, False], \
    [s["reference"] for s in text]
assert text[0]["statusLines"] == text[1]["statusLines"] == text[2]["statusLines"], [s["statusLines"] for s in text]

def pixels(name):
    width, height, channels, rows = read_png_rows(name)
    return {(x, y): tuple(rows[y][x * channels:x * channels + 3]) for y in range(height) for x in range(width)}

# The marker: what moving it from the arm to the boot changes, outside the status text (the
# lower left quarter). Drawn as a disc it tints a wide patch; drawn readable every changed
# pixel is one of the marker's own one-pixel lines in one of the two frames, the bone's pixels
# about them kept.
marker_colours = {(255, 255, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)}

def changed(a, b):
    first, second = pixels(a), pixels(b)
    return [p for p in first if first[p] != second[p] and not (p[0] < 320 and p[1] >= 400)], first, second

plain, _, _ = changed("off-arm.png", "off-boot.png")
readable, arm, boot = changed("on-arm.png", "on-boot.png")
assert len(plain) > 2000, f"the plain markers change only {len(plain)} pixels"
assert len(readable) * 4 < len(plain), f"readable markers change {len(readable)} pixels, plain ones {len(plain)}"
tinted = [p for p in readable if arm[p] not in marker_colours and boot[p] not in marker_colours]
assert not tinted, f"{len(tinted)} pixels tinted, such as {tinted[:3]}: {[(arm[p], boot[p]) for p in tinted[:3]]}"

# The text: black on grey without the reference; over the white image every pixel of the text
# is white and the black ones are exactly those next to the text (across, along or diagonally).
region = [(x, y) for y in range(560, 660) for x in range(0, 320)]
plain_text, over_white = pixels("text-plain.png"), pixels("text-reference.png")
glyph = {p for p in region if plain_text[p] == (0, 0, 0)}
assert len(glyph) > 300, f"only {len(glyph)} text pixels"
around = {(x + dx, y + dy) for (x, y) in glyph for dx in (-1, 0, 1) for dy in (-1, 0, 1)} - glyph
assert all(over_white[p] == (255, 255, 255) for p in glyph), "a text pixel over the white image is not white"
dark = {p for p in region if over_white[p] == (0, 0, 0)}
assert dark == around, f"{len(dark - around)} dark pixels away from the text, {len(around - dark)} next to it not dark"
assert all(over_white[p] in ((0, 0, 0), (255, 255, 255)) for p in region), "the text region holds other colours"
CHECK
