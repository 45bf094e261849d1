/*
 * Flattens pose keys into a glTF animation's arrays: four values, x, y, z, w, for each bone of
 * each key, and three single-precision coordinates for each key's position.
 */
#include "motion/MotionExport.h"

#include <algorithm>

GltfAnimation gltfAnimationOf(const PoseKeys& keys) {
  GltfAnimation animation;
  animation.boneCount = keys.boneCount;
  for (const double time : keys.times) animation.times.push_back(static_cast<float>(std::max(0.0, time)));
  for (const KeyOrientation& k : keys.orientations)
    animation.rotations.insert(animation.rotations.end(), {k.x, k.y, k.z, k.w});
  for (const Vector3& p : keys.positions) {
    animation.rootTranslations.insert(animation.rootTranslations.end(),
                                      {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
  }
  return animation;
}
