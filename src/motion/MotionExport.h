#pragma once

#include "gltf/GltfAnimation.h"
#include "motion/PoseKeys.h"

// The keys as the glTF export's animation: their times (a time before 0 written as 0), every
// bone's orientation and the model position as the root bone's translation.
GltfAnimation gltfAnimationOf(const PoseKeys& keys);
