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

namespace {

// Each notch of the wheel scales the eye's distance from the orbit centre by this.
constexpr double wheelFactor = 1.1;
// The wheel keeps the eye this near and this far (scene units): any nearer and it could never
// move out again, any farther and the distance would leave the numbers.
constexpr double wheelNearest = 1.0;
constexpr double wheelFarthest = 1e6;
// Out of the orbit the camera stands this far (scene units) in front of the point it turns about.
constexpr double eyeToTurningPoint = 1280.0;

// The feet as the drag began.
FootPins dragPins;

// The eye's distance from the orbit centre, and back: in orbit mode the camera distance
// itself; otherwise the eye stands eyeToTurningPoint in front of the camera's turning point,
// which the camera distance moves the scene behind.
double eyeDistance() {
  return interaction.orbitCharacter ? interaction.cameraDistance : interaction.cameraDistance + eyeToTurningPoint;
}
void setEyeDistance(double distance) {
  interaction.cameraDistance = interaction.orbitCharacter ? distance : distance - eyeToTurningPoint;
}

int selectedIndex() { return interaction.selectedBoneIndex; }

bool turnsTheHips(int bone) {
  return bone == boneWithRole(BoneRole::Root) || bone == boneWithRole(BoneRole::Hip);
}

}  // namespace

double sceneAspect() {
  const SceneViewport scene = sceneViewport();
  return scene.height > 0 && scene.width > 0 ? static_cast<double>(scene.width) / static_cast<double>(scene.height) : 1.0;
}

void centreOrbit() {
  if (interaction.currentModel == nullptr) return;
  interaction.orbitCentre = boundsCentre(drawnBounds(*interaction.currentModel));
}

void toggleOrbitCharacter() {
  if (interaction.currentModel == nullptr) return;
  if (interaction.orbitCharacter) {
    interaction.orbitCharacter = false;
    interaction.cameraDistance = interaction.distanceBeforeOrbit;
    return;
  }
  const ModelBounds bounds = drawnBounds(*interaction.currentModel);
  interaction.orbitCharacter = true;
  interaction.distanceBeforeOrbit = interaction.cameraDistance;
  interaction.orbitCentre = boundsCentre(bounds);
  const double framed = framingDistance(bounds, interaction.cameraYaw, interaction.cameraPitch, sceneAspect(),
                                        interaction.fieldOfView);
  interaction.cameraDistance = framed > 0.0 ? framed : eyeToTurningPoint;
}

void turnWheel(int notches) {
  const double distance = eyeDistance();
  if (distance != interaction.wheelResult) {
    interaction.wheelBase = distance;
    interaction.wheelNotches = 0;
  }
  interaction.wheelNotches += notches;
  const double base = interaction.wheelBase;
  if (base > 0.0) {
    // Notches past either end are not counted, so turning back acts at once.
    const double logFactor = std::log(wheelFactor);
    const double fewest = std::min(std::ceil(std::log(base / wheelFarthest) / logFactor), 0.0);
    const double most = std::max(std::floor(std::log(base / wheelNearest) / logFactor), 0.0);
    interaction.wheelNotches = static_cast<int>(std::clamp<double>(interaction.wheelNotches, fewest, most));
  } else {
    // The eye at or behind the point it would close in on (a drag can put it there): no
    // distance to scale.
    interaction.wheelNotches = 0;
  }
  interaction.wheelResult = base * std::pow(wheelFactor, -interaction.wheelNotches);
  setEyeDistance(interaction.wheelResult);
  // Going back through the camera distance may round; the wheel counts from what it set.
  interaction.wheelResult = eyeDistance();
}

void dropToFloorEdit() {
  if (interaction.currentModel == nullptr) return;
  editCurrentPose("drop to floor", [] {
    const ModelBounds bounds = drawnBounds(*interaction.currentModel);
    if (!bounds.empty) interaction.currentModel->position.y -= bounds.max.y;
  });
}

void restOrientationEdit() {
  if (interaction.selectedBone == nullptr) return;
  editCurrentPose("rest orientation", [] { restoreRestOrientation(*interaction.selectedBone); });
}

void restPoseEdit() {
  if (interaction.currentModel == nullptr) return;
  editCurrentPose("rest pose", [] { restoreRestPose(*interaction.currentModel); });
}

void toggleFeetPinned() { interaction.feetPinned = !interaction.feetPinned; }
void toggleJointLimits() { interaction.jointLimits = !interaction.jointLimits; }
void toggleFloorGrid() { interaction.floorGrid = !interaction.floorGrid; }

void pinFeetForDrag() {
  dragPins = {};
  if (interaction.feetPinned && interaction.currentModel != nullptr) dragPins = pinFeet(*interaction.currentModel);
}

void keepFeetDuringDrag() {
  if (!interaction.feetPinned || interaction.currentModel == nullptr) return;
  if (!interaction.moveModelMode && !turnsTheHips(selectedIndex())) return;
  keepFeetPinned(*interaction.currentModel, dragPins, interaction.jointLimits);
}

void keepDraggedBonesInRange() {
  if (!interaction.jointLimits || interaction.currentModel == nullptr) return;
  Model& model = *interaction.currentModel;
  if (interaction.dragMode == TwoBoneIK && ikChain.endBone != nullptr) {
    for (const Bone* bone : {ikChain.rootBone, ikChain.middleBone, ikChain.endBone}) {
      keepBoneInRange(model, static_cast<int>(bone - model.bones.data()));
    }
    return;
  }
  keepBoneInRange(model, selectedIndex());
}

void keepSelectedBoneInRange() {
  if (interaction.jointLimits && interaction.currentModel != nullptr) keepBoneInRange(*interaction.currentModel, selectedIndex());
}

bool selectedHingeBend(double& bend) {
  if (!interaction.jointLimits || interaction.currentModel == nullptr || interaction.selectedBone == nullptr) return false;
  const JointLimit limit = jointLimit(*interaction.currentModel, selectedIndex());
  if (limit.range.kind != JointKind::Hinge) return false;
  bend = hingeBendDegrees(limit, interaction.selectedBone->orientation);
  return true;
}

void setSelectedHingeBend(double bend) {
  if (interaction.currentModel == nullptr || interaction.selectedBone == nullptr || !std::isfinite(bend)) return;
  const JointLimit limit = jointLimit(*interaction.currentModel, selectedIndex());
  const Quaternion bent = Quaternion::axisAngle(limit.hingeAxis, bend * degreesToRadians - limit.restBend) * limit.rest;
  interaction.selectedBone->orientation = limitedOrientation(limit, bent);
}

void beginReach() {
  if (interaction.currentModel == nullptr || interaction.selectedBone == nullptr) return;
  const int reached = reachedBone(*interaction.currentModel, selectedIndex());
  if (reached != selectedIndex()) selectBone(reached);
  interaction.reaching = true;
  interaction.reachPlanePoint = placeBone(*interaction.currentModel, *interaction.selectedBone).tip;
}

Vector3 reachPlanePoint() { return interaction.reachPlanePoint; }

void reachStep(const Vector3& target) {
  if (interaction.currentModel == nullptr) return;
  reachTip(*interaction.currentModel, selectedIndex(), target, interaction.jointLimits);
}
