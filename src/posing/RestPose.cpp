/*
 * Overwrites the pose in place from each bone's own restOrientation, without normalising it.
 */
#include "posing/RestPose.h"

#include "model/Model.h"

void restoreRestOrientation(Bone& bone) { bone.orientation = bone.restOrientation; }

void restoreRestPose(Model& model) {
  for (Bone& bone : model.bones) restoreRestOrientation(bone);
  model.position = {};
}
