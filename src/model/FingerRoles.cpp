/*
 * Finds finger bones by building the role text for a side, finger and joint and comparing it with
 * each bone from index 32 on; a hand is complete only when all 15 texts are found.
 */
#include "model/FingerRoles.h"

#include <cassert>
#include <cstddef>

#include "model/Model.h"

std::string fingerRoleName(BodySide side, Finger finger, int joint) {
  assert(side != BodySide::Middle && joint >= 0 && joint < fingerJointCount);
  // The joint becomes one digit: joint 2 of the left index finger gives "l_index3".
  return std::string(side == BodySide::Left ? "l_" : "r_") + fingerNames[static_cast<size_t>(finger)] +
         static_cast<char>('1' + joint);
}

int fingerBone(const Model& model, BodySide side, Finger finger, int joint) {
  const std::string role = fingerRoleName(side, finger, joint);
  for (int i = humanBoneCount; i < model.boneCount(); ++i) {
    if (model.bone(i).role == role) return i;
  }
  return -1;
}

bool hasFingers(const Model& model, BodySide side) {
  for (int finger = 0; finger < fingerCount; ++finger) {
    for (int joint = 0; joint < fingerJointCount; ++joint) {
      if (fingerBone(model, side, static_cast<Finger>(finger), joint) < 0) return false;
    }
  }
  return true;
}
