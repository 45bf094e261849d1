/*
 * Keeps the program's inputs and their descriptions as fixed text, and turns such text into a form
 * that a Latin-1 font can draw. The rows and the replacement list are compile-time constants, so
 * there is nothing to set up first and the two functions can be called in any order. A caller
 * takes the rows from controlsTable and passes an input or a description through plainText when it
 * shows them without Markdown. The rows hold text and no handlers, so a change in what a control
 * does needs its row reworded by hand.
 */
#include "actions/ControlsTable.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <string_view>

namespace {

// Row order carries meaning. An input that starts with "…" continues the nearest row above that
// does not: "… with Shift" belongs to "Left drag, clip plane mode", while the last row belongs to
// "Left drag, move-model mode". Sorting the rows, or putting a new one in between, would attach
// these to the wrong drag. The strings may use backticks, arrows and ellipses, which plainText
// rewrites; another character beyond Latin-1 needs its own entry in plainReplacements, or it
// passes through unchanged.
constexpr ControlRow controlRows[] = {
    {"F1",
     "Shows or hides the posing panel: the bones as a tree, the selected bone's angles to read and type, the view switches, the pose files and this table. Over the panel the mouse works the panel only, and while one of its text fields has the keyboard the keys type into it"},
    {"F2",
     "Asks \"Save to Ilvan.txt?\"; OK writes every bone's orientation to Ilvan.txt. The old file is replaced only once the new one is completely written; a failure says why in an \"Error\" box"},
    {"F3",
     "Asks \"Load from Ilvan.txt?\"; OK applies each line of Ilvan.txt to the bone it names (no file: nothing happens; a file that is not a regular file or is over 1 MB: an \"Error\" box says why and the pose stays)"},
    {"Backspace", "Turns the selected bone back to no rotation; the title becomes \"Bone orientation reset.\""},
    {"Space",
     "Next rotation mode: heading → pitch → roll → screen-aligned → heading (from two-bone IK it goes to pitch)"},
    {"`[` / `]`", "Previous / next bone, wrapping around; leaves two-bone IK for heading, keeps the other modes"},
    {"`{` / `}`",
     "Previous / next model, wrapping around; selects its root bone and heading; while orbiting, the orbit moves onto the model switched to"},
    {"`a`",
     "Supersampling on/off: each frame is the average of 64 jittered renders, and the title shows the read and redraw times"},
    {"`c`",
     "Clip plane mode on/off: the model is wireframe on one side of a movable plane and solid on the other; the mouse moves the plane"},
    {"`i`",
     "Two-bone IK on the selected bone, its parent and its grandparent (needs a grandparent): try it on `l_hand`"},
    {"`s`", "Soft shadows on/off"},
    {"`t`", "Move-model mode on/off: the mouse moves the model"},
    {"`w`", "Fogged wireframe on/off (when the clip plane mode is off)"},
    {"Ctrl+Z",
     "Undoes the last pose edit (a drag that changed something, a reset, a pose load, a mirror, a typed angle) or key change; the title says what was undone"},
    {"Ctrl+Y or Ctrl+Shift+Z", "Redoes the last undone edit"},
    {"Ctrl+M",
     "Mirrors the whole pose across the model's x = 0 plane, swapping the sides' bones by name (`l_` with `r_`)"},
    {"Ctrl+Shift+M",
     "Copies the selected bone's side onto the other side: each `l_` (or `r_`) bone gives its mirror image to its partner; with a bone of neither side selected nothing changes and the title says so. Mirror and copy are one undo step each"},
    {"Ctrl+E",
     "Exports the current model as posed, as glTF, to the pose file's name with `.glb` (`Ilvan.glb`), its keys as an animation; the title says \"Exported Ilvan.glb\". It never replaces the file the character was opened from"},
    {"`k`",
     "Sets a pose key at the current time from the current pose, replacing one at that time. Between keys every bone turns the short way from one key's orientation to the next (slerp) and the model moves in a straight line; before the first key and after the last the nearest key holds"},
    {"Delete", "Removes the key at the current time (the title says when there is none)"},
    {"Left / Right",
     "Steps the time one frame (1/30 s) back or on; with keys the model shows their pose at that time, and a pose edit edits that pose (press `k` to keep it)"},
    {"Ctrl+Left / Ctrl+Right", "Jumps to the key before or after the current time"},
    {"Ctrl+Space",
     "Plays the keys, looping from the first to the last, or pauses; playing again goes on from the time it was paused at"},
    {"Ctrl+S",
     "Asks \"Save motion to Ilvan.bvh?\" and saves the keys as BVH beside the pose file (the 32 bones as joints, 30 frames a second), which Blender and three.js read; the title says \"Saved Ilvan.bvh\""},
    {"Ctrl+O",
     "Asks \"Load motion from Ilvan.bvh?\" and replaces the keys with that BVH motion: the program's own, or any humanoid capture put on the character; the title says \"Loaded Ilvan.bvh\", or \"No Ilvan.bvh to load\" when there is none. Each key change (`k`, Delete, a load) is one undo step"},
    {"`f`",
     "Orbit the character on/off: the camera turns (right drag) about the current model's box centre, and switching it on frames the model to fill about 80 % of the scene's height, and farther when it is longer than high, so a lying figure stays in view at every angle; while on, the centre follows the model when a pose is applied or a motion moves it. Off gives back the camera as it was. The title says \"Orbit the character on.\" or \"... off.\", as `p` and `l` say theirs, and while any of the three is on one more status line names them"},
    {"`g`",
     "Drops the current model to the floor: moves it along y until its lowest drawn vertex lies on the shadow plane y = 0; one undo step; the title says so"},
    {"`h`",
     "Cycles the hand of the selected bone's side through the shapes relaxed → fist → open → point → pinch → grip → V → thumbs up (the side of the bone's role, or of its nearest ancestor's; with no bone selected, or one of neither side, the right hand); one undo step; the title says which (\"Right hand: fist.\"). A hand without fingers changes nothing and the title says so"},
    {"`p`",
     "Pinned feet on/off: while on, turning the root or the hip and moving the model bend the legs so each ankle (the joint of `l_boot1` and `r_boot1`) and foot stay where they were"},
    {"`l`",
     "Joint limits on/off: on, drags, reaches, typed angles and pinned legs keep a human character's joints in range: elbows and knees hinge one way from 0 to 150°, wrists, ankles, neck, shoulders and hips within human ranges, finger joints hinge toward the palm from 0 to 90° (the knuckles also spread within 20°)"},
    {"`r`",
     "Reference image shown/hidden: the picture of `glilvan --reference` or of the panel's Reference section, drawn behind the scene as tall as the scene and centred across it"},
    {"Ctrl+Backspace",
     "Turns the selected bone back to its rest orientation, the one the archive or the imported model gives it at start-up; one undo step; the title says so"},
    {"Ctrl+Shift+Backspace",
     "Puts the whole current model back in its rest pose at its start position; one undo step; the title says so"},
    {"F12",
     "Saves the presented frame as the first free `GLIlvan-NNNN.png` in the current directory; the title says which"},
    {"Panel: Save as / Load from",
     "As F2 and F3 for another pose file of the current directory, named in the field above them (a name with a path separator or \"..\" is refused in an \"Error\" box); the title says \"Saved NAME\", \"Loaded NAME\" or, when there is no such file, \"No NAME to load\""},
    {"Panel: Add character",
     "Opens the model file named in the field above it (an archive, or a glTF model) and stands its character right of the others, up to four in the scene; it becomes the current model (`{` and `}` switch), and \"Write image set\" then has every character as its people. A file that cannot be opened is refused in an \"Error\" box"},
    {"Panel: Fit to keypoints...",
     "Fits the current model to the person numbered beside it (from 0) of the OpenPose JSON named in the field above it, as `glilvan --fit` does: pose, placement, camera and, for a character with fingers, the hands; one undo step; the title says how far the worst point stayed off"},
    {"Panel: Hands",
     "For a character with fingers: per hand the shapes as buttons, applied with the blend set beside them, a curl slider per finger and a spread slider, as `h` and the replay's `hand` and `curl` do; each button or slider hold is one undo step"},
    {"Panel: Floor grid", "A grid on the floor y = 0, 100 units a cell, on/off; off at start"},
    {"Panel: Readable overlays",
     "On/off, off at start: the status text is drawn white on a black one-pixel outline, readable over any picture, and the drag-mode marker's disc is drawn as its yellow outline, so the bone it turns stays in sight. While a reference image is shown the overlays are drawn so whatever the switch says"},
    {"Panel: a pose of the library",
     "Applies the pose file to the whole model, to the selected bone and those below it, or mirrored, with the blend set beside it; one undo step; the title says what was applied (\"Applied wave.txt, at 50 %.\")"},
    {"Right drag", "Turns the camera: 0.3° of yaw per pixel across, 0.1° of pitch per pixel up or down"},
    {"Right drag with the left button also held",
     "Camera distance: 0.3 units per pixel, moving down takes the camera away"},
    {"Mouse wheel",
     "Camera distance: each notch toward the screen brings the camera nearer by 1/1.1 of its distance from the orbit centre, each notch back takes it away by 1.1, the distance kept from 1 to 1,000,000 units"},
    {"Left click (press and release at one pixel, no move between)",
     "Selects the bone drawn under the pointer, by the rule of `[` and `]` (two-bone IK goes back to heading); on background, in clip plane mode and in move-model mode nothing happens"},
    {"Left drag",
     "Turns the selected bone 1° per pixel by the mode: heading (across, about its own y), pitch (up/down, about its own x), roll (across, about its own z), screen-aligned (across, about an axis fixed to the camera), two-bone IK (up lengthens the chain's reach)"},
    {"Ctrl + left drag on a bone",
     "Reach: selects the bone and moves its tip (its child's joint) with the pointer, in the plane through the tip that faces the camera. A hand or an ankle bone bends its arm or leg and keeps its turn on the forearm or the shin (with Shift held: its turn in the scene), a forearm or lower leg bends with the bone above it (a straight limb folds as a human one does), any other bone turns alone to point at the pointer; out of reach the chain points at it. A foot is reached by its ankle bone. A finger bone bends its finger to bring the fingertip to the pointer, its joints folding in one plane as a finger folds. One undo step per drag. Started beside every bone the drag moves nothing; while Ctrl is held the bone under the pointer is drawn tinted yellow, the one a press would reach"},
    {"Left drag with the right button also held", "Nothing"},
    {"Left drag, clip plane mode", "Moves the plane in x (across) and y (up/down)"},
    {"… with the right button also held", "Moves the plane in depth (z)"},
    {"… with Shift", "Tilts the plane: 0.01 rad about x per pixel up/down, 0.03 rad about z per pixel across"},
    {"Left drag, move-model mode", "Moves the model in x and y, one unit per pixel"},
    {"… with the right button also held", "Moves the model in z (up is +z)"},
};

// What plainText puts in place of the Markdown code mark and the characters beyond Latin-1.
constexpr std::pair<std::string_view, std::string_view> plainReplacements[] = {{"`", ""},
                                                                               {"\u2192", "->"},
                                                                               {"\u2026", "..."}};

}  // namespace

// The span points straight at the constant array, which lives for the whole run, so a caller may
// keep the span and the pointers in its rows without copying them. Its length comes from the array
// itself: a row added above shows up here with no count to update.
std::span<const ControlRow> controlsTable() { return controlRows; }

// Walks the text once from left to right; at each position it either swaps a listed sequence for
// its replacement or copies a single byte. "`k`" becomes "k", "heading → pitch" becomes "heading
// -> pitch" and "… with Shift" becomes "... with Shift". An empty text gives an empty string. The
// text must not be null, since building the string_view reads up to the terminating zero.
std::string plainText(const char* text) {
  std::string shown;
  // rest is the part not yet handled, and it gets shorter on each turn, by the matched sequence or
  // by one byte. That is what ends the loop, so no entry of plainReplacements may have an empty
  // first part: it would match everywhere and remove nothing.
  for (std::string_view rest = text; !rest.empty();) {
    // Finds the first entry that rest begins with, or the end of the list when there is none. No
    // listed sequence is the beginning of another, so their order does not matter; if one were,
    // the longer would have to come first to be found.
    const auto* replaced = std::find_if(std::begin(plainReplacements), std::end(plainReplacements),
                                        [&](const auto& r) { return rest.starts_with(r.first); });
    if (replaced != std::end(plainReplacements)) {
      // The replacement goes straight to the output and is not scanned again, so it could itself
      // contain a listed sequence without being replaced in turn. For the code mark it is empty,
      // which simply drops the backtick.
      shown += replaced->second;
      // Skips the whole matched sequence by its length in bytes. In UTF-8 an arrow or an ellipsis
      // takes three bytes, and skipping fewer would leave stray ones to be copied into the output.
      rest.remove_prefix(replaced->first.size());
    } else {
      // Copies one byte, not one character. In UTF-8 the degree sign of "0.3°" takes two bytes,
      // which go over in two turns and stay in order, so the result keeps the encoding of the
      // input and has to be decoded the same way before a font draws it.
      shown += rest.front();
      rest.remove_prefix(1);
    }
  }
  return shown;
}
