#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "gltf/JointMapping.h"
#include "math/Quaternion.h"
#include "math/Vector3.h"

// What a bone should be, in the archive's frame (y down, the character facing -z) and units.
struct BoneTarget {
  std::optional<Quaternion> axes;  // wanted axes, z along the bone; none: its parent's
  std::optional<Vector3> tip;      // where the bone should end; none: see reach
  // Without a tip the bone runs along this direction (or else its axes' z) as far as the
  // farthest of the reach points.
  std::optional<Vector3> along;
  std::vector<Vector3> reach;
};

// A bone as the archive stores it, and where it then lies.
struct FittedBone {
  Vector3 joint;                // the bone's joint in the model
  Quaternion world = identity;  // its bind orientation in the model, as the archive gives it
  int16_t length = 0;
  std::array<uint16_t, 3> angles{};  // bind angles about x, y, z in 4096ths of a turn
};

struct SkeletonFit {
  std::array<FittedBone, importedBoneCount> bones;
  double largestLengthError = 0.0;  // in model units
  double largestAngleError = 0.0;   // in 4096ths of a turn
};

// The bind angles whose orientation lies nearest the unit quaternion local.
std::array<uint16_t, 3> nearestBindAngles(const Quaternion& local);
// Fits the bones from the root down: each joint sits at its parent's tip as stored, each
// bone points at its tip (keeping its own axes where the tip lies within a unit of their
// line) with its length and orientation rounded to the archive's fields.
// The root stays at the origin with length 0.
SkeletonFit fitSkeleton(const std::array<BoneTarget, importedBoneCount>& targets);

// What a bone beyond the 32 should be, in the archive's frame and units.
struct ExtraTarget {
  int parent = 0;              // its parent bone: one of the 32, or an extra bone before it
  Vector3 joint;               // where its joint should sit
  Quaternion axes = identity;  // its own axes, z along the bone
  std::optional<Vector3> tip;  // where it should end (its first child's joint); none: a leaf
  std::vector<Vector3> reach;  // a leaf's own points, which it runs along its axes' z to
};

// A bone beyond the 32 as the archive stores it: its joint in its parent's frame, in units.
struct FittedExtra {
  FittedBone bone;
  std::array<int16_t, 3> offset{};
};

// How long a leaf beyond the 32 that carries no point is, as a share of its parent's length.
inline constexpr double leafShare = 0.75;

// Fits the bones beyond the 32 after fitSkeleton gave fit the 32, parents first: each joint
// stored as its place in the parent's frame, rounded, each bone pointing at its tip as the 32
// do, or, a leaf, along its own axes as far as the farthest of its reach points, else
// leafShare of its parent's length. The rounding goes into fit's largest errors.
std::vector<FittedExtra> fitExtraBones(const std::vector<ExtraTarget>& targets, SkeletonFit& fit);
