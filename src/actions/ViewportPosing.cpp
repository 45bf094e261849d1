#include "actions/ViewportPosing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "actions/PoseEdits.h"
#include "actions/Selection.h"
#include "model/BoneRoles.h"
#include "model/Model.h"
#include "posing/BonePlacement.h"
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
double eyeDistance() {
  return session().interaction.orbitCharacter ? session().interaction.cameraDistance : session().interaction.cameraDistance + eyeToTurningPoint;
}
void setEyeDistance(double distance) {
  session().interaction.cameraDistance = session().interaction.orbitCharacter ? distance : distance - eyeToTurningPoint;
}

int selectedIndex() { return session().interaction.selectedBoneIndex; }

bool turnsTheHips(int bone) {
  return bone == boneWithRole(BoneRole::Root) || bone == boneWithRole(BoneRole::Hip);
}

}  // namespace

double sceneAspect() {
  const SceneViewport scene = sceneViewport(session());
  return scene.height > 0 && scene.width > 0 ? static_cast<double>(scene.width) / static_cast<double>(scene.height) : 1.0;
}

void centreOrbit() {
  if (session().interaction.currentModel == nullptr) return;
  session().interaction.orbitCentre = boundsCentre(drawnBounds(*session().interaction.currentModel));
}

void toggleOrbitCharacter() {
  if (session().interaction.currentModel == nullptr) return;
  if (session().interaction.orbitCharacter) {
    session().interaction.orbitCharacter = false;
    session().interaction.cameraDistance = session().interaction.distanceBeforeOrbit;
    return;
  }
  const ModelBounds bounds = drawnBounds(*session().interaction.currentModel);
  session().interaction.orbitCharacter = true;
  session().interaction.distanceBeforeOrbit = session().interaction.cameraDistance;
  session().interaction.orbitCentre = boundsCentre(bounds);
  const double framed = framingDistance(bounds, session().interaction.cameraYaw, session().interaction.cameraPitch, sceneAspect(),
                                        session().interaction.fieldOfView);
  session().interaction.cameraDistance = framed > 0.0 ? framed : eyeToTurningPoint;
}

void turnWheel(int notches) {
  const double distance = eyeDistance();
  if (distance != session().interaction.wheelResult) {
    session().interaction.wheelBase = distance;
    session().interaction.wheelNotches = 0;
  }
  session().interaction.wheelNotches += notches;
  const double base = session().interaction.wheelBase;
  if (base > 0.0) {
    // Notches past either end are not counted, so turning back acts at once.
    const double logFactor = std::log(wheelFactor);
    const double fewest = std::min(std::ceil(std::log(base / wheelFarthest) / logFactor), 0.0);
    const double most = std::max(std::floor(std::log(base / wheelNearest) / logFactor), 0.0);
    session().interaction.wheelNotches = static_cast<int>(std::clamp<double>(session().interaction.wheelNotches, fewest, most));
  } else {
    // The eye at or behind the point it would close in on (a drag can put it there): no
    // distance to scale.
    session().interaction.wheelNotches = 0;
  }
  session().interaction.wheelResult = base * std::pow(wheelFactor, -session().interaction.wheelNotches);
  setEyeDistance(session().interaction.wheelResult);
  // Going back through the camera distance may round; the wheel counts from what it set.
  session().interaction.wheelResult = eyeDistance();
}

void dropToFloorEdit() {
  if (session().interaction.currentModel == nullptr) return;
  editCurrentPose("drop to floor", [] {
    const ModelBounds bounds = drawnBounds(*session().interaction.currentModel);
    if (!bounds.empty) session().interaction.currentModel->position.y -= bounds.max.y;
  });
}

void restOrientationEdit() {
  if (session().interaction.selectedBone == nullptr) return;
  editCurrentPose("rest orientation", [] { restoreRestOrientation(*session().interaction.selectedBone); });
}

void restPoseEdit() {
  if (session().interaction.currentModel == nullptr) return;
  editCurrentPose("rest pose", [] { restoreRestPose(*session().interaction.currentModel); });
}

void toggleFeetPinned() { session().interaction.feetPinned = !session().interaction.feetPinned; }
void toggleJointLimits() { session().interaction.jointLimits = !session().interaction.jointLimits; }
void toggleFloorGrid() { session().interaction.floorGrid = !session().interaction.floorGrid; }

void pinFeetForDrag() {
  session().dragPins = {};
  if (session().interaction.feetPinned && session().interaction.currentModel != nullptr) session().dragPins = pinFeet(*session().interaction.currentModel);
}

void keepFeetDuringDrag() {
  if (!session().interaction.feetPinned || session().interaction.currentModel == nullptr) return;
  if (!session().interaction.moveModelMode && !turnsTheHips(selectedIndex())) return;
  keepFeetPinned(*session().interaction.currentModel, session().dragPins, session().interaction.jointLimits);
}

void keepDraggedBonesInRange() {
  if (!session().interaction.jointLimits || session().interaction.currentModel == nullptr) return;
  Model& model = *session().interaction.currentModel;
  if (session().interaction.dragMode == TwoBoneIK && session().ikChain.endBone != nullptr) {
    for (const Bone* bone : {session().ikChain.rootBone, session().ikChain.middleBone, session().ikChain.endBone}) {
      keepBoneInRange(model, static_cast<int>(bone - model.bones.data()));
    }
    return;
  }
  keepBoneInRange(model, selectedIndex());
}

void keepSelectedBoneInRange() {
  if (session().interaction.jointLimits && session().interaction.currentModel != nullptr) keepBoneInRange(*session().interaction.currentModel, selectedIndex());
}

bool selectedHingeBend(double& bend) {
  if (!session().interaction.jointLimits || session().interaction.currentModel == nullptr || session().interaction.selectedBone == nullptr) return false;
  const JointLimit limit = jointLimit(*session().interaction.currentModel, selectedIndex());
  if (limit.range.kind != JointKind::Hinge) return false;
  bend = hingeBendDegrees(limit, session().interaction.selectedBone->orientation);
  return true;
}

void setSelectedHingeBend(double bend) {
  if (session().interaction.currentModel == nullptr || session().interaction.selectedBone == nullptr || !std::isfinite(bend)) return;
  const JointLimit limit = jointLimit(*session().interaction.currentModel, selectedIndex());
  const Quaternion bent = Quaternion::axisAngle(limit.hingeAxis, bend * degreesToRadians - limit.restBend) * limit.rest;
  session().interaction.selectedBone->orientation = limitedOrientation(limit, bent);
}

void beginReach() {
  if (session().interaction.currentModel == nullptr || session().interaction.selectedBone == nullptr) return;
  const int reached = reachedBone(*session().interaction.currentModel, selectedIndex());
  if (reached != selectedIndex()) selectBone(reached);
  session().interaction.reaching = true;
  session().interaction.reachPlanePoint = placeBone(*session().interaction.currentModel, *session().interaction.selectedBone).tip;
}

Vector3 reachPlanePoint() { return session().interaction.reachPlanePoint; }

void reachStep(const Vector3& target) {
  if (session().interaction.currentModel == nullptr) return;
  reachTip(*session().interaction.currentModel, selectedIndex(), target, session().interaction.jointLimits);
}
