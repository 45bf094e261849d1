#include "gltf/SkeletonFit.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "gltf/Affine.h"
#include "model/BindPose.h"

namespace {

// How far a tip may lie from the line of its bone's own axes for the bone to keep them, in units.
constexpr double tipTolerance = 1.0;

// The angle between two unit orientations, in 4096ths of a turn.
double angleBetween(const Quaternion& a, const Quaternion& b) {
  const double dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2.0 * std::acos(std::min(1.0, dot)) / angleUnit;
}

uint16_t units(double radians) {
  const long value = std::lround(radians / angleUnit);
  return static_cast<uint16_t>(((value % 4096) + 4096) % 4096);
}

// A length or coordinate in whole units, within the 16 bits the archive stores it in.
int16_t unitsOf(double value) {
  const double limit = std::numeric_limits<int16_t>::max();
  return static_cast<int16_t>(std::lround(std::clamp(value, -limit, limit)));
}

// How far along the unit direction along the farthest of the points lies from joint; 0 for none.
double farthestAlong(const std::vector<Vector3>& points, const Vector3& joint, const Vector3& along) {
  double farthest = 0.0;
  for (const Vector3& point : points) farthest = std::max(farthest, (point - joint).dot(along));
  return farthest;
}

}  // namespace

std::array<uint16_t, 3> nearestBindAngles(const Quaternion& local) {
  assert(isUnitNormSquared(local.normSquared()));
  const double x = local.x;
  const double y = local.y;
  const double z = local.z;
  const double w = local.w;
  // The rotation matrix of local, as turns about y, then x, then z.
  const double r02 = 2.0 * (x * z + w * y);
  const double r10 = 2.0 * (x * y + w * z);
  const double r11 = 1.0 - 2.0 * (x * x + z * z);
  const double r12 = 2.0 * (y * z - w * x);
  const double r22 = 1.0 - 2.0 * (x * x + y * y);
  const double r00 = 1.0 - 2.0 * (y * y + z * z);
  const double r20 = 2.0 * (x * z - w * y);
  const double aboutX = std::atan2(-r12, std::sqrt(r10 * r10 + r11 * r11));
  double aboutY = std::atan2(r02, r22);
  double aboutZ = std::atan2(r10, r11);
  if (std::sqrt(r10 * r10 + r11 * r11) < 1e-9) {
    // Turned a quarter about x: y and z turn about the same axis, so z takes none of it.
    aboutZ = 0.0;
    aboutY = std::atan2(-r20, r00);
  }
  const std::array<uint16_t, 3> rounded{units(aboutX), units(aboutY), units(aboutZ)};
  // Rounding each angle on its own may miss the nearest orientation by a step.
  std::array<uint16_t, 3> best = rounded;
  double bestError = std::numeric_limits<double>::max();
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dz = -1; dz <= 1; ++dz) {
        const std::array<uint16_t, 3> candidate{static_cast<uint16_t>((rounded[0] + dx + 4096) % 4096),
                                                static_cast<uint16_t>((rounded[1] + dy + 4096) % 4096),
                                                static_cast<uint16_t>((rounded[2] + dz + 4096) % 4096)};
        const double error = angleBetween(bindPoseOrientation(candidate), local);
        if (error < bestError) {
          bestError = error;
          best = candidate;
        }
      }
    }
  }
  return best;
}

namespace {

// Turns bone, its joint placed, from base to point along toTip (keeping base where keepAxes
// and the tip lies within tipTolerance of its z line) with its length and its orientation
// relative to parent rounded to the archive's fields; raises fit's largest errors.
void pointBone(const FittedBone& parent, const Quaternion& base, Vector3 toTip, bool keepAxes, FittedBone& bone,
               SkeletonFit& fit) {
  const Vector3 baseZ = base.rotate({0.0, 0.0, 1.0});
  if (keepAxes) {
    // The joints above were stored rounded, which moves the tip off the line of the bone's
    // own axes by up to about a unit: the axes the model gives are then the better guide.
    const double along = toTip.dot(baseZ);
    if (along > 0.0 && (toTip - baseZ * along).length() <= tipTolerance) toTip = baseZ * along;
  }
  const double exactLength = std::min(toTip.length(), static_cast<double>(std::numeric_limits<int16_t>::max()));
  const Quaternion wanted = exactLength > 1e-9 ? rotationBetween(baseZ, toTip * (1.0 / toTip.length())) * base : base;
  bone.angles = nearestBindAngles(parent.world.conjugate() * wanted);
  bone.world = parent.world * bindPoseOrientation(bone.angles);
  bone.world.normalize();
  bone.length = static_cast<int16_t>(std::lround(exactLength));
  fit.largestLengthError = std::max(fit.largestLengthError, std::fabs(bone.length - exactLength));
  fit.largestAngleError = std::max(fit.largestAngleError, angleBetween(bone.world, wanted));
}

}  // namespace

SkeletonFit fitSkeleton(const std::array<BoneTarget, importedBoneCount>& targets) {
  SkeletonFit fit;
  for (size_t b = 1; b < targets.size(); ++b) {
    const BoneTarget& target = targets[b];
    const FittedBone& parent = fit.bones[static_cast<size_t>(boneRoles[b].parent)];
    FittedBone& bone = fit.bones[b];
    bone.joint = parent.joint + parent.world.rotate({0.0, 0.0, static_cast<double>(parent.length)});
    const Quaternion base = target.axes.value_or(parent.world);
    Vector3 toTip;
    if (target.tip) {
      toTip = *target.tip - bone.joint;
    } else {
      const Vector3 baseZ = base.rotate({0.0, 0.0, 1.0});
      const Vector3 along = target.along && target.along->length() > 1e-9 ? target.along->normalized() : baseZ;
      toTip = along * farthestAlong(target.reach, bone.joint, along);
    }
    pointBone(parent, base, toTip, target.tip && target.axes, bone, fit);
  }
  return fit;
}

std::vector<FittedExtra> fitExtraBones(const std::vector<ExtraTarget>& targets, SkeletonFit& fit) {
  std::vector<FittedExtra> extras(targets.size());
  for (size_t e = 0; e < targets.size(); ++e) {
    const ExtraTarget& target = targets[e];
    const auto parentIndex = static_cast<size_t>(target.parent);
    const FittedBone& parent = parentIndex < fit.bones.size() ? fit.bones[parentIndex]
                                                              : extras[parentIndex - fit.bones.size()].bone;
    FittedExtra& extra = extras[e];
    const Vector3 offset = parent.world.conjugate().rotate(target.joint - parent.joint);
    for (size_t axis = 0; axis < 3; ++axis) {
      const double wanted = axis == 0 ? offset.x : axis == 1 ? offset.y : offset.z;
      extra.offset[axis] = unitsOf(wanted);
      fit.largestLengthError = std::max(fit.largestLengthError, std::fabs(extra.offset[axis] - wanted));
    }
    const Vector3 stored{1.0 * extra.offset[0], 1.0 * extra.offset[1], 1.0 * extra.offset[2]};
    extra.bone.joint = parent.joint + parent.world.rotate(stored);
    const Vector3 baseZ = target.axes.rotate({0.0, 0.0, 1.0});
    Vector3 toTip;
    if (target.tip) {
      toTip = *target.tip - extra.bone.joint;
    } else {
      const double farthest = farthestAlong(target.reach, extra.bone.joint, baseZ);
      toTip = baseZ * (farthest >= 1.0 ? farthest : leafShare * parent.length);
    }
    pointBone(parent, target.axes, toTip, target.tip.has_value(), extra.bone, fit);
  }
  return extras;
}
