#include "gltf/LimbBend.h"

#include <cmath>

namespace {

// Each limb's lower bone and the way its far end folds at rest in the archive's frame:
// forearms to the front (-z), lower legs to the back (+z).
struct Hinge {
  int lower;
  Vector3 fold;
};

constexpr std::array<Hinge, 4> hinges{{
    {boneWithRole(BoneRole::LowerArm, BodySide::Left), {0.0, 0.0, -1.0}},
    {boneWithRole(BoneRole::LowerArm, BodySide::Right), {0.0, 0.0, -1.0}},
    {boneWithRole(BoneRole::LowerLeg, BodySide::Left), {0.0, 0.0, 1.0}},
    {boneWithRole(BoneRole::LowerLeg, BodySide::Right), {0.0, 0.0, 1.0}},
}};

// Below this a vector is no direction.
constexpr double shortest = 1e-6;

// Whether the model's own axes turn the lower bone from the upper one by a clear bend about an
// axis across the lower bone (along: its direction, zero when unknown), so that keeping them
// keeps a hinge; a turn that is mostly a twist about the bone, or hardly any turn, keeps none.
bool bendsAboutAHinge(const BoneTarget& upper, const BoneTarget& lower, const Vector3& along) {
  if (!upper.axes || !lower.axes) return false;
  const Quaternion turn = upper.axes->conjugate() * *lower.axes;
  const Vector3 axis = upper.axes->rotate(turn.v());
  const double sine = axis.length();
  if (!(sine > std::sin(restBend / 4.0))) return false;
  const Vector3 bone = along.length() > shortest ? along.normalized() : lower.axes->rotate({0.0, 0.0, 1.0});
  return std::fabs(axis.dot(bone)) < 0.5 * sine;
}

}  // namespace

void bendLimbsAtRest(std::array<BoneTarget, importedBoneCount>& targets,
                     const std::array<std::optional<Vector3>, importedBoneCount>& starts) {
  for (const Hinge& hinge : hinges) {
    const auto upper = static_cast<size_t>(boneRoles[static_cast<size_t>(hinge.lower)].parent);
    BoneTarget& lower = targets[static_cast<size_t>(hinge.lower)];
    const std::optional<Vector3>& start = starts[upper];
    if (!start || !targets[upper].tip || !lower.tip) {
      if (!bendsAboutAHinge(targets[upper], lower, {})) lower.axes.reset();
      continue;
    }
    const Vector3 middle = *targets[upper].tip;
    const Vector3 across = *lower.tip - *start;
    const double reach = across.length();
    if (!(reach > shortest)) continue;
    const Vector3 line = across * (1.0 / reach);
    const double along = (middle - *start).dot(line);
    if (!(along > shortest && along < reach - shortest)) continue;
    // The way the far end folds, square to the limb's line; the middle joint moves the other
    // way. A limb pointing along the fold has no such way.
    Vector3 fold = hinge.fold - line * hinge.fold.dot(line);
    if (!(fold.length() > 0.1)) continue;
    fold = fold.normalized();
    // Offset h of the middle joint from the line bends the limb by about h / along + h / (reach - along).
    const double offset = restBend * along * (reach - along) / reach;
    const double behind = -(middle - *start).dot(fold);
    // A limb bent clearly the human way, or clearly otherwise, is left as the model has it.
    if (behind < offset && behind >= -2.0 * offset) {
      targets[upper].tip = middle + fold * (-behind - offset);
      lower.axes.reset();
    } else if (!bendsAboutAHinge(targets[upper], lower, *lower.tip - middle)) {
      lower.axes.reset();
    }
  }
}
