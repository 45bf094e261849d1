#pragma once

#include <array>
#include <span>
#include <vector>

#include "math/Quaternion.h"
#include "model/BoneRoles.h"

// One orientation per bone of the 32 human bones, by the bone roles table's index.
using HumanTurns = std::array<Quaternion, humanBoneCount>;

// Whether a human bone of that role is one whose direction in the world is what a pose shows:
// the spine, the neck and the limbs.
bool pointsAsTheSource(BoneRole role);

// The pose a character with the rest orientations targetRest takes for the pose sourcePose
// made on a character with the rest orientations sourceRest (all local, each bone's against its
// parent's, in the bone roles table's hierarchy). The target's rest is first laid onto the
// source's: each spine, neck and limb bone swings as little as puts it along the source's rest
// bone, every other bone keeps its own rest turn against its parent; then each bone turns in
// the world as the source's bone turned from its rest. So the spine, neck and limbs point
// where the source's point and twist as they twist, while every bone the source left in place
// against its parent (the pelvis out to the hip joints, the collar bones) keeps the target's
// rest shape; the bones keep their lengths. Every orientation given is taken at unit norm;
// the result's are units.
HumanTurns transferPose(std::span<const Quaternion, humanBoneCount> sourceRest,
                        std::span<const Quaternion, humanBoneCount> sourcePose,
                        std::span<const Quaternion, humanBoneCount> targetRest);

// One bone of a skeleton a pose is carried across: its parent's index, earlier than its own
// (-1 for a root), and whether its direction in the world is what a pose shows (a spine, neck,
// limb or finger bone) rather than a shape it keeps against its parent.
struct TransferBone {
  int parent = -1;
  bool pointsAsTheSource = false;
};

// transferPose for any skeleton: every span holds one orientation per bone of bones, in its
// order, and so does the result; a bone whose parent is not earlier is taken as a root. Spans
// of other sizes give an empty result.
std::vector<Quaternion> transferTurns(std::span<const TransferBone> bones, std::span<const Quaternion> sourceRest,
                                      std::span<const Quaternion> sourcePose, std::span<const Quaternion> targetRest);
