#pragma once

#include <optional>
#include <string>

#include "model/BoneRoles.h"
#include "model/FingerRoles.h"

// The part of a humanoid a joint's name speaks of, in the usual rig conventions.
enum class BodyPart {
  Other,  // says nothing the mapping uses (fingers, twist and end joints among them)
  Hips,
  Spine,
  Neck,
  Head,
  Clavicle,  // "clavicle" or "collar"
  Shoulder,  // the clavicle, or the upper arm below a clavicle or collar joint
  UpperArm,
  Arm,  // "arm" alone: the upper arm where a forearm is named apart
  ForeArm,
  Hand,
  UpperLeg,
  Leg,  // "leg" alone: the lower leg where an upper leg is named apart, else the upper leg
  LowerLeg,
  Foot,
  Toe,
};

struct JointKind {
  BodyPart part = BodyPart::Other;
  BodySide side = BodySide::Middle;
};

// Reads a joint name: words split at punctuation, letter case changes and digits ("LeftUpLeg",
// "upperarm_l", "Bip01 L Forearm", "J_Bip_R_Hand", "hand.L"), sides as a word of their own.
JointKind classifyJointName(const std::string& name);

// Whether a joint's name marks it as a twist, roll, IK, control or helper joint: one that
// never stands for a part of the body.
bool isHelperJoint(const std::string& name);

// The side of an eye joint by its name ("LeftEye", "eye.L", "lEye", "J_Adj_R_FaceEye"): Left or
// Right; Middle for any other joint, a helper or target joint named for an eye among them.
BodySide eyeSideOf(const std::string& name);

// What a joint's name says of a finger: which one ("Index", "index_01_l", "lMid1", "f_index.01.L",
// "J_Bip_L_Little1"), its side when the name gives one, and whether it is the finger's
// metacarpal or an end joint past its tip.
struct FingerName {
  std::optional<Finger> finger;  // none: the name speaks of no finger, or of a helper joint
  BodySide side = BodySide::Middle;
  bool metacarpal = false;  // "metacarpal", "carpal", "meta", "palm"
  bool end = false;         // "end", "nub", "tip"
};

FingerName fingerOfName(const std::string& name);
