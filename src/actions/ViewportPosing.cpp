/*
 * Carries out the viewport's posing commands on the session's current model and selected bone. The
 * orbit and the wheel share the camera distance, which is measured differently in and out of
 * orbit. A drag takes the feet at its start with pinFeetForDrag; after its steps,
 * keepDraggedBonesInRange and keepFeetDuringDrag correct the pose. A reach starts with beginReach,
 * which may change the selection, and goes on with reachStep for the bone then selected. The floor
 * and rest commands each run as one named pose edit.
 */
#include "actions/ViewportPosing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "actions/Messages.h"
#include "actions/PoseEdits.h"
#include "actions/SceneModels.h"
#include "actions/Selection.h"
#include "model/BoneRoles.h"
#include "model/Model.h"
#include "posing/BonePlacement.h"
#include "posing/FingerReach.h"
#include "posing/JointLimits.h"
#include "posing/PinnedFeet.h"
#include "posing/Reach.h"
#include "posing/RestPose.h"
#include "posing/TwoBoneIk.h"
#include "render/ModelBounds.h"
#include "render/OrbitFraming.h"
#include "state/InteractionState.h"
#include "state/SceneViewport.h"
#include "state/Session.h"

namespace {

// Each notch of the wheel scales the eye's distance from the orbit centre by this.
constexpr double wheelFactor = 1.1;
// The wheel keeps the eye this near and this far (scene units): any nearer and it could never
// move out again, any farther and the distance would leave the numbers.
constexpr double wheelNearest = 1.0;
constexpr double wheelFarthest = 1e6;
// Out of the orbit the camera stands this far (scene units) in front of the point it turns about.
constexpr double eyeToTurningPoint = 1280.0;

// The eye's distance from the orbit centre, and back: in orbit mode the camera distance
// itself; otherwise the eye stands eyeToTurningPoint in front of the camera's turning point,
// which the camera distance moves the scene behind.
double eyeDistance(Session& session) {
  // Must stay the inverse of setEyeDistance. Out of orbit a camera distance of 0 means an eye
  // distance of 1280, and -280 means 1000; in orbit the two are equal.
  return session.interaction.orbitCharacter ? session.interaction.cameraDistance
                                            : session.interaction.cameraDistance + eyeToTurningPoint;
}
void setEyeDistance(Session& session, double distance) {
  session.interaction.cameraDistance = session.interaction.orbitCharacter ? distance : distance - eyeToTurningPoint;
}

int selectedIndex(Session& session) { return session.interaction.selectedBoneIndex; }

// Turning either of these bones carries both legs along, so pinned feet have to be brought back
// afterwards.
bool turnsTheHips(int bone) { return bone == boneWithRole(BoneRole::Root) || bone == boneWithRole(BoneRole::Hip); }

// A switch's command: the switch turned over, the title saying how it stands now.
void switchWithTitle(Session& session, void (*toggle)(Session&), bool InteractionState::*state, const char* name) {
  // Toggled before the title is made, so state is read as it stands afterwards. The toggle and the
  // state member passed in must belong to the same switch. A toggle that does nothing, such as the
  // orbit without a model, gets the unchanged state in the title.
  toggle(session);
  showTitle(session, std::string(name) + (session.interaction.*state ? " on." : " off."));
}

}  // namespace

double sceneAspect(Session& session) {
  const SceneViewport scene = sceneViewport(session);
  // A scene area without width or height counts as square, which avoids a division by zero.
  return scene.height > 0 && scene.width > 0 ? static_cast<double>(scene.width) / static_cast<double>(scene.height)
                                             : 1.0;
}

void centreOrbit(Session& session) {
  if (session.interaction.currentModel == nullptr) return;
  session.interaction.orbitCentre = boundsCentre(drawnBounds(*session.interaction.currentModel));
  // Remembered for followModelPlacement, which moves the centre by this offset without measuring
  // the model again.
  session.interaction.orbitCentreFromModel =
      session.interaction.orbitCentre - session.interaction.currentModel->position;
}

void followModel(Session& session) {
  if (session.interaction.orbitCharacter) centreOrbit(session);
}

void followModelPlacement(Session& session) {
  if (!session.interaction.orbitCharacter || session.interaction.currentModel == nullptr) return;
  // With the centre last taken 90 above a model at the origin, moving the model 50 along x puts
  // the centre at x = 50, still 90 above it, whatever its limbs do meanwhile.
  session.interaction.orbitCentre =
      session.interaction.currentModel->position + session.interaction.orbitCentreFromModel;
}

void toggleOrbitCharacter(Session& session) {
  if (session.interaction.currentModel == nullptr) return;
  // Leaving the orbit drops any zoom made in it: the distance saved on entry comes back.
  if (session.interaction.orbitCharacter) {
    session.interaction.orbitCharacter = false;
    session.interaction.cameraDistance = session.interaction.distanceBeforeOrbit;
    return;
  }
  const ModelBounds bounds = drawnBounds(*session.interaction.currentModel);
  session.interaction.orbitCharacter = true;
  // Saved before the framing below overwrites it; it is an out-of-orbit distance and would mean
  // something else in orbit.
  session.interaction.distanceBeforeOrbit = session.interaction.cameraDistance;
  centreOrbit(session);
  const double framed = orbitFramingDistance(bounds, session.interaction.cameraYaw, session.interaction.cameraPitch,
                                             sceneAspect(session), session.interaction.fieldOfView);
  // A framing result of zero or less gives no usable distance, so the eye stands 1280 from the
  // centre.
  session.interaction.cameraDistance = framed > 0.0 ? framed : eyeToTurningPoint;
}

// Counts notches from a fixed base distance and computes the result afresh each time, so rounding
// does not build up. From a base of 1000, two notches forward give 1000 / 1.21, about 826; two
// back bring the count to 0 and the distance to 1000 again.
void turnWheel(Session& session, int notches) {
  const double distance = eyeDistance(session);
  // A distance other than the one the wheel last set means something else moved the camera, so
  // counting restarts from where the eye is now.
  if (distance != session.interaction.wheelResult) {
    session.interaction.wheelBase = distance;
    session.interaction.wheelNotches = 0;
  }
  session.interaction.wheelNotches += notches;
  const double base = session.interaction.wheelBase;
  if (base > 0.0) {
    // Notches past either end are not counted, so turning back acts at once.
    const double logFactor = std::log(wheelFactor);
    // The whole notches that fit before each end. A base of 1280 allows 75 forward (75.07 rounded
    // down) and 69 back (-69.89 rounded up to -69). Including 0 in the range matters for a base
    // already past an end: from 0.5 the count can't go forward but can still go back.
    const double fewest = std::min(std::ceil(std::log(base / wheelFarthest) / logFactor), 0.0);
    const double most = std::max(std::floor(std::log(base / wheelNearest) / logFactor), 0.0);
    session.interaction.wheelNotches =
        static_cast<int>(std::clamp<double>(session.interaction.wheelNotches, fewest, most));
  } else {
    // The eye at or behind the point it would close in on (a drag can put it there): no
    // distance to scale.
    session.interaction.wheelNotches = 0;
  }
  session.interaction.wheelResult = base * std::pow(wheelFactor, -session.interaction.wheelNotches);
  setEyeDistance(session, session.interaction.wheelResult);
  // Going back through the camera distance may round; the wheel counts from what it set.
  session.interaction.wheelResult = eyeDistance(session);
}

void dropToFloorEdit(Session& session) {
  if (session.interaction.currentModel == nullptr) return;
  editCurrentPose(session, "drop to floor", [&] {
    const ModelBounds bounds = drawnBounds(*session.interaction.currentModel);
    // y grows downward, so the largest y is the lowest vertex. A model whose max.y is -30 hangs 30
    // above the floor; subtracting -30 adds 30 and brings that vertex to 0. A model with nothing
    // drawn has no lowest vertex and stays put.
    if (!bounds.empty) session.interaction.currentModel->position.y -= bounds.max.y;
  });
  showTitle(session, "Dropped " + session.interaction.currentModel->name + " to the floor.");
}

void restOrientationEdit(Session& session) {
  if (session.interaction.selectedBone == nullptr) return;
  editCurrentPose(session, "rest orientation", [&] { restoreRestOrientation(*session.interaction.selectedBone); });
  showTitle(session, session.interaction.selectedBone->name + " back to its rest orientation.");
}

void restPoseEdit(Session& session) {
  if (session.interaction.currentModel == nullptr) return;
  editCurrentPose(session, "rest pose", [&] {
    restoreRestPose(*session.interaction.currentModel);
    // Placed inside the same edit, so that one undo brings back both the pose and the place.
    session.interaction.currentModel->position =
        sceneModelStart(session, static_cast<size_t>(session.interaction.currentModelIndex));
  });
  showTitle(session, session.interaction.currentModel->name + " back to its rest pose.");
}

void toggleFeetPinned(Session& session) { session.interaction.feetPinned = !session.interaction.feetPinned; }
void toggleJointLimits(Session& session) { session.interaction.jointLimits = !session.interaction.jointLimits; }
void toggleFloorGrid(Session& session) { session.interaction.floorGrid = !session.interaction.floorGrid; }

void toggleReadableOverlays(Session& session) {
  session.interaction.readableOverlays = !session.interaction.readableOverlays;
}

void switchOrbitCharacter(Session& session) {
  switchWithTitle(session, toggleOrbitCharacter, &InteractionState::orbitCharacter, "Orbit the character");
}
void switchFeetPinned(Session& session) {
  switchWithTitle(session, toggleFeetPinned, &InteractionState::feetPinned, "Pinned feet");
}
void switchJointLimits(Session& session) {
  switchWithTitle(session, toggleJointLimits, &InteractionState::jointLimits, "Joint limits");
}

void pinFeetForDrag(Session& session) {
  // Cleared even when the feet are not pinned, so no drag starts with the pins of an earlier one.
  session.dragPins = {};
  if (session.interaction.feetPinned && session.interaction.currentModel != nullptr)
    session.dragPins = pinFeet(*session.interaction.currentModel);
}

void keepFeetDuringDrag(Session& session) {
  if (!session.interaction.feetPinned || session.interaction.currentModel == nullptr) return;
  // In move-model mode the whole model shifts, whichever bone is selected; otherwise just a turn
  // of the root or hip calls for the legs to be bent back.
  if (!session.interaction.moveModelMode && !turnsTheHips(selectedIndex(session))) return;
  keepFeetPinned(*session.interaction.currentModel, session.dragPins, session.interaction.jointLimits);
}

void keepDraggedBonesInRange(Session& session) {
  if (!session.interaction.jointLimits || session.interaction.currentModel == nullptr) return;
  Model& model = *session.interaction.currentModel;
  // Two-bone IK turns a chain of bones and not just the selected one, so all three are checked. An
  // end bone of null means no chain is set up, and the selected bone is checked instead.
  if (session.interaction.dragMode == TwoBoneIK && session.ikChain.endBone != nullptr) {
    for (const Bone* bone : {session.ikChain.rootBone, session.ikChain.middleBone, session.ikChain.endBone}) {
      // The index comes from the bone's address, so the chain must point into this model's own
      // bones.
      keepBoneInRange(model, static_cast<int>(bone - model.bones.data()));
    }
    return;
  }
  keepBoneInRange(model, selectedIndex(session));
}

void keepSelectedBoneInRange(Session& session) {
  if (session.interaction.jointLimits && session.interaction.currentModel != nullptr)
    keepBoneInRange(*session.interaction.currentModel, selectedIndex(session));
}

bool selectedHingeBend(Session& session, double& bend) {
  if (!session.interaction.jointLimits || session.interaction.currentModel == nullptr ||
      session.interaction.selectedBone == nullptr)
    return false;
  const JointLimit limit = jointLimit(*session.interaction.currentModel, selectedIndex(session));
  // A bone that is no hinge has no single bend to show; bend is then left as the caller had it.
  if (limit.range.kind != JointKind::Hinge) return false;
  bend = hingeBendDegrees(limit, session.interaction.selectedBone->orientation);
  return true;
}

void setSelectedHingeBend(Session& session, double bend) {
  if (session.interaction.currentModel == nullptr || session.interaction.selectedBone == nullptr ||
      !std::isfinite(bend))
    return;
  const JointLimit limit = jointLimit(*session.interaction.currentModel, selectedIndex(session));
  // limit.rest already holds the rest bend, so just the difference is turned about the hinge axis.
  // With a rest bend of 10 degrees, asking for 40 turns the bone 30 degrees on from rest, and
  // asking for 10 gives the rest orientation itself.
  const Quaternion bent = Quaternion::axisAngle(limit.hingeAxis, bend * degreesToRadians - limit.restBend) * limit.rest;
  // The range holds here even with the joint limits switched off, since that switch is not asked.
  session.interaction.selectedBone->orientation = limitedOrientation(limit, bent);
}

void beginReach(Session& session) {
  if (session.interaction.currentModel == nullptr || session.interaction.selectedBone == nullptr) return;
  // The finger case is tried first; a negative index means the selected bone has no fingertip to
  // reach with, and reachedBone chooses instead.
  const int fingertip = reachedFingerTip(*session.interaction.currentModel, selectedIndex(session));
  const int reached = fingertip >= 0 ? fingertip
                                     : reachedBone(*session.interaction.currentModel, selectedIndex(session));
  // Skipped when the bone stays the same, because selectBone also leaves two-bone IK.
  if (reached != selectedIndex(session)) selectBone(session, reached);
  session.interaction.reaching = true;
  // Taken after the selection may have changed, so the plane passes through the tip of the bone
  // that will do the reaching.
  session.interaction.reachPlanePoint =
      placeBone(*session.interaction.currentModel, *session.interaction.selectedBone).tip;
}

Vector3 reachPlanePoint(Session& session) { return session.interaction.reachPlanePoint; }

void reachStep(Session& session, const Vector3& target, bool keepSceneTurn) {
  if (session.interaction.currentModel == nullptr) return;
  Model& model = *session.interaction.currentModel;
  // True means the finger solver took the step; otherwise the general reach does. keepSceneTurn
  // goes to the general reach alone and has no effect on a finger.
  if (reachFingerTip(model, selectedIndex(session), target, session.interaction.jointLimits)) return;
  reachTip(model, selectedIndex(session), target, session.interaction.jointLimits, keepSceneTurn);
}
