#pragma once

#include <array>
#include <cstddef>

// What each of the 32 bones of a character stands for in a human body, and where it sits in
// the hierarchy: the one table the sample character, the importer, the mirror, the joint
// limits and the retargeting read instead of bone indices of their own.

inline constexpr int humanBoneCount = 32;

// The part of a human body a bone stands for; left and right bones share a role.
enum class BoneRole {
  Root,      // the model's origin, on the floor
  Hip,       // from the floor up to the pelvis
  Torso,     // the spine
  Head,      // neck and head
  Hair,      // the five-bone hair chain
  Clavicle,  // l_arm1 / r_arm1
  Shoulder,  // l_arm2 / r_arm2
  UpperArm,
  LowerArm,   // forearm: its joint is the elbow
  Hand,       // its joint is the wrist
  HipSocket,  // l_leg / r_leg: from the pelvis out to the hip joint
  UpperLeg,   // thigh: its joint is the hip joint
  LowerLeg,   // shin: its joint is the knee
  Ankle,      // l_boot1 / r_boot1: its joint is the ankle
  Toe,        // l_boot2 / r_boot2: the foot, forward from the ankle
  Flap,       // the three-bone tabard chain
};

// Which side of the body a bone is on.
enum class BodySide { Middle, Left, Right };

// One bone of the table.
struct BoneRoleEntry {
  int parent;     // index of the parent bone, -1 for the root
  BoneRole role;  // what the bone stands for
  BodySide side;  // its side of the body
  int mirror;     // the bone on the other side (itself for a middle bone)
  bool chainEnd;  // no child continues its chain (the last hair, hand, toe and flap bones)
};

// The 32 bones, by index, in the order of the names table.
inline constexpr std::array<BoneRoleEntry, humanBoneCount> boneRoles{{
    {-1, BoneRole::Root, BodySide::Middle, 0, false},      // 0 root
    {0, BoneRole::Hip, BodySide::Middle, 1, false},        // 1 hip
    {1, BoneRole::Torso, BodySide::Middle, 2, false},      // 2 torso
    {2, BoneRole::Head, BodySide::Middle, 3, false},       // 3 head
    {3, BoneRole::Hair, BodySide::Middle, 4, false},       // 4 hair
    {4, BoneRole::Hair, BodySide::Middle, 5, false},       // 5 hair1
    {5, BoneRole::Hair, BodySide::Middle, 6, false},       // 6 hair2
    {6, BoneRole::Hair, BodySide::Middle, 7, false},       // 7 hair3
    {7, BoneRole::Hair, BodySide::Middle, 8, true},        // 8 hair4
    {2, BoneRole::Clavicle, BodySide::Left, 14, false},    // 9 l_arm1
    {9, BoneRole::Shoulder, BodySide::Left, 15, false},    // 10 l_arm2
    {10, BoneRole::UpperArm, BodySide::Left, 16, false},   // 11 l_arm_upper
    {11, BoneRole::LowerArm, BodySide::Left, 17, false},   // 12 l_arm_lower
    {12, BoneRole::Hand, BodySide::Left, 18, true},        // 13 l_hand
    {2, BoneRole::Clavicle, BodySide::Right, 9, false},    // 14 r_arm1
    {14, BoneRole::Shoulder, BodySide::Right, 10, false},  // 15 r_arm2
    {15, BoneRole::UpperArm, BodySide::Right, 11, false},  // 16 r_arm_upper
    {16, BoneRole::LowerArm, BodySide::Right, 12, false},  // 17 r_arm_lower
    {17, BoneRole::Hand, BodySide::Right, 13, true},       // 18 r_hand
    {1, BoneRole::HipSocket, BodySide::Left, 27, false},   // 19 l_leg
    {19, BoneRole::UpperLeg, BodySide::Left, 28, false},   // 20 l_leg_upper
    {20, BoneRole::LowerLeg, BodySide::Left, 29, false},   // 21 l_leg_lower
    {21, BoneRole::Ankle, BodySide::Left, 30, false},      // 22 l_boot1
    {22, BoneRole::Toe, BodySide::Left, 31, true},         // 23 l_boot2
    {1, BoneRole::Flap, BodySide::Middle, 24, false},      // 24 flap
    {24, BoneRole::Flap, BodySide::Middle, 25, false},     // 25 flap1
    {25, BoneRole::Flap, BodySide::Middle, 26, true},      // 26 flap2
    {1, BoneRole::HipSocket, BodySide::Right, 19, false},  // 27 r_leg
    {27, BoneRole::UpperLeg, BodySide::Right, 20, false},  // 28 r_leg_upper
    {28, BoneRole::LowerLeg, BodySide::Right, 21, false},  // 29 r_leg_lower
    {29, BoneRole::Ankle, BodySide::Right, 22, false},     // 30 r_boot1
    {30, BoneRole::Toe, BodySide::Right, 23, true},        // 31 r_boot2
}};

// The index of the bone with that role on that side (the first of a chain's bones for hair
// and flap), or -1 when no bone has it.
constexpr int boneWithRole(BoneRole role, BodySide side = BodySide::Middle) {
  for (int i = 0; i < humanBoneCount; ++i) {
    const BoneRoleEntry& entry = boneRoles[static_cast<size_t>(i)];
    if (entry.role == role && entry.side == side) return i;
  }
  return -1;
}

// The child that continues a bone's chain (hip to torso to head to hair, along each limb), or
// -1 at a chain's end or for an index outside the table.
constexpr int chainChild(int bone) {
  if (bone < 0 || bone >= humanBoneCount || boneRoles[static_cast<size_t>(bone)].chainEnd) return -1;
  return bone + 1;
}
