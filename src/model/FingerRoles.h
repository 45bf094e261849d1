#pragma once

#include <array>
#include <string>

#include "model/BoneRoles.h"

struct Model;

// The fingers of a hand, thumb first, in the order OpenPose lists a hand's keypoints.
enum class Finger { Thumb, Index, Middle, Ring, Pinky };

inline constexpr int fingerCount = 5;
// Bones a finger has, from the hand out: joint 0 is the knuckle, joint 2 the last bone before
// the tip (the tip is that bone's end).
inline constexpr int fingerJointCount = 3;
inline constexpr std::array<const char*, fingerCount> fingerNames{"thumb", "index", "middle", "ring", "pinky"};

// The role name of a finger bone: "l_thumb1" .. "r_pinky3" (joint 0 .. 2 gives 1 .. 3); side is
// Left or Right.
std::string fingerRoleName(BodySide side, Finger finger, int joint);
// The index of the model's bone whose role is that finger joint, or -1 when none has it.
int fingerBone(const Model& model, BodySide side, Finger finger, int joint);
// Whether every joint of every finger of that hand has a bone.
bool hasFingers(const Model& model, BodySide side);
