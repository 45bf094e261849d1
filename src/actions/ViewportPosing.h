#pragma once

#include "math/Vector3.h"

struct Session;

// The posing commands of the viewport that the keys, the mouse and the panel share: the orbit
// about the character, the wheel, the floor, the rest pose, the joint limits, the pinned feet
// and the reach.

// `f`: the orbit about the current model on or off. On, the camera turns about the model's box
// centre and stands where the model fills four fifths of the scene's height, or farther, so
// that the box's largest extent fits however the orbit turns (see orbitFramingDistance); off,
// it goes back to the distance it had.
void toggleOrbitCharacter(Session& session);
// Puts the orbit centre on the current model's box centre, as it stands now (a camera turn
// starts from there).
void centreOrbit(Session& session);
// While orbiting: the orbit centre on the current model's box centre as its pose now stands
// (after a pose applied in one step), or where the model's position now puts it, at the offset
// it had from the position when last centred (as a motion moves the model, so the camera goes
// with a walk and not with each swing of the arms).
void followModel(Session& session);
void followModelPlacement(Session& session);
// The wheel turned by notches (positive away from the user, toward the screen): each such
// notch multiplies the eye's distance from the orbit centre by 1 / 1.1, each notch toward the
// user by 1.1; turning back the same notches gives the distance back exactly.
void turnWheel(Session& session, int notches);
// The width over height of the area the scene is drawn in.
double sceneAspect(Session& session);

// `g`: the current model moved along y so that its lowest drawn vertex lies on the floor, as
// one undo step, saying so in the title.
void dropToFloorEdit(Session& session);
// Ctrl+Backspace: the selected bone back to its rest orientation, as one undo step, saying so
// in the title.
void restOrientationEdit(Session& session);
// Ctrl+Shift+Backspace: every bone of the current model back to its rest orientation and the
// model to its start position (see sceneModelStart), as one undo step, saying so in the title.
void restPoseEdit(Session& session);

// `p`: pinned feet on or off.
void toggleFeetPinned(Session& session);
// `l`: joint limits on or off.
void toggleJointLimits(Session& session);
// The floor grid on or off.
void toggleFloorGrid(Session& session);
// Readable overlays on or off: outlined status text and drag-mode markers.
void toggleReadableOverlays(Session& session);

// The commands of these switches (the keys and the panel): each toggles its switch and says in
// the title how it stands now ("Joint limits on."). The toggles above stay silent: start-up
// sets remembered switches back through them.
void switchOrbitCharacter(Session& session);
void switchFeetPinned(Session& session);
void switchJointLimits(Session& session);

// At the start of a drag: takes the feet as they stand now, for keepFeetDuringDrag.
void pinFeetForDrag(Session& session);
// After a drag step that turned the selected bone or moved the model: with the feet pinned and
// the root or hip turned or the model moved, bends the legs back to the feet taken at the
// drag's start.
void keepFeetDuringDrag(Session& session);
// After a drag step that turned bones: with the limits on, keeps the turned bones (the selected
// one, or the two-bone IK chain) in their ranges.
void keepDraggedBonesInRange(Session& session);
// After a typed angle: with the limits on, keeps the selected bone in its range.
void keepSelectedBoneInRange(Session& session);

// With the limits on and the selected bone a hinge: true, with its bend in degrees in bend.
bool selectedHingeBend(Session& session, double& bend);
// Sets the selected hinge's bend (degrees), held in its range.
void setSelectedHingeBend(Session& session, double bend);

// Starts a reach of the selected bone (of a finger's last bone for a finger bone, see
// reachedFingerTip; else the one reachedBone gives): its tip is where the pointer's plane lies.
void beginReach(Session& session);
// Where the pointer's plane passes through: the selected bone's tip when the reach began.
Vector3 reachPlanePoint(Session& session);
// One step of a reach: the selected bone's tip to target (scene coordinates); a finger bends as
// reachFingerTip says; a hand or a foot keeps its turn on the forearm or the shin, or with
// keepSceneTurn its turn in the scene.
void reachStep(Session& session, const Vector3& target, bool keepSceneTurn);
