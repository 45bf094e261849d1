/*
 * Poses the fingers of one hand of the current model. The edits share a path: handModel checks
 * that the hand can be posed, editCurrentPose wraps the change as one undo step, and the title
 * then reports it. cycleHandShape adds no edit of its own but picks a side and a shape and hands
 * them to applyHandShapeEdit.
 */
#include "actions/HandPosing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "actions/Messages.h"
#include "actions/PoseEdits.h"
#include "model/Model.h"
#include "motion/Slerp.h"
#include "posing/FingerCurl.h"
#include "posing/PoseMirror.h"
#include "posing/UnitQuaternion.h"
#include "state/InteractionState.h"
#include "state/Session.h"

namespace {

std::string sideName(BodySide side) { return side == BodySide::Left ? "Left" : "Right"; }

// Clamps before rounding, so 0.456 reads "46 %" and 1.7 reads "100 %".
std::string percent(double share) { return std::to_string(std::lround(std::clamp(share, 0.0, 1.0) * 100.0)) + " %"; }

// The current model when its hand on that side has fingers; otherwise null, the title saying
// why when there is a model.
Model* handModel(Session& session, BodySide side) {
  Model* model = session.interaction.currentModel;
  // A missing model is returned as the null it is, without a title; callers test for null in both
  // cases.
  if (model == nullptr || hasFingers(*model, side)) return model;
  showTitle(session, "The " + std::string(side == BodySide::Left ? "left" : "right") + " hand has no fingers.");
  return nullptr;
}

}  // namespace

BodySide selectedHandSide(const Session& session) {
  for (const Bone* bone = session.interaction.selectedBone; bone != nullptr; bone = bone->parent) {
    if (bone->role.empty()) continue;
    const BodySide side = sideOf(bone->role);
    // The nearest bone with a role settles the side. A middle role ends the walk with the right
    // hand instead of searching further up.
    return side == BodySide::Middle ? BodySide::Right : side;
  }
  return BodySide::Right;
}

void applyHandShapeEdit(Session& session, BodySide side, HandShape shape, double blend) {
  Model* model = handModel(session, side);
  if (model == nullptr) return;
  HandPose pose;
  handShapePose(*model, side, shape, pose);
  const double share = std::clamp(blend, 0.0, 1.0);
  editCurrentPose(session, "hand shape", [&] {
    for (const FingerBonePose& finger : pose) {
      Quaternion& orientation = model->bone(finger.bone).orientation;
      // Blends from the bone's present orientation, so repeating a 50 % blend goes half of the
      // remaining way.
      orientation = slerpShortest(unitOrIdentity(orientation), finger.orientation, share);
    }
  });
  std::string title = sideName(side) + " hand: " + handShapeNames[static_cast<size_t>(shape)];
  // Compares the rounded share, so 0.996 counts as 100 % and gets no suffix.
  if (std::lround(share * 100.0) < 100) title += ", at " + percent(share);
  showTitle(session, title + ".");
}

void cycleHandShape(Session& session) {
  const BodySide side = selectedHandSide(session);
  // Checked here as well because nextHandShape needs an existing model.
  Model* model = handModel(session, side);
  if (model == nullptr) return;
  applyHandShapeEdit(session, side, nextHandShape(*model, side), 1.0);
}

void curlFingerEdit(Session& session, BodySide side, Finger finger, double curl) {
  Model* model = handModel(session, side);
  if (model == nullptr) return;
  editCurrentPose(session, "finger curl", [&] { curlFinger(*model, side, finger, curl); });
  showTitle(session,
            sideName(side) + " " + fingerNames[static_cast<size_t>(finger)] + " curled to " + percent(curl) + ".");
}

void spreadHandEdit(Session& session, BodySide side, double spread) {
  Model* model = handModel(session, side);
  if (model == nullptr) return;
  editCurrentPose(session, "hand spread", [&] { spreadHand(*model, side, spread); });
  showTitle(session, sideName(side) + " hand spread to " + percent(spread) + ".");
}
