/*
 * Writes a motion into a glTF document as one animation whose channels share a single time
 * accessor. The bone nodes must be in the document already, since each channel names its target by
 * node index.
 */
#include "gltf/GltfAnimation.h"

#include <algorithm>
#include <cassert>

#include "gltf/GltfBuffer.h"

namespace {

void addChannel(tinygltf::Animation& animation, int input, int output, int node, const char* path) {
  tinygltf::AnimationSampler sampler;
  sampler.input = input;
  sampler.output = output;
  sampler.interpolation = "LINEAR";
  animation.samplers.push_back(sampler);
  tinygltf::AnimationChannel channel;
  channel.sampler = static_cast<int>(animation.samplers.size()) - 1;
  channel.target_node = node;
  channel.target_path = path;
  animation.channels.push_back(channel);
}

}  // namespace

void addGltfAnimation(tinygltf::Model& document, const GltfAnimation& motion) {
  const size_t keys = motion.times.size();
  const auto bones = static_cast<size_t>(motion.boneCount);
  assert(document.nodes.size() >= 1 + bones);
  assert(std::is_sorted(motion.times.begin(), motion.times.end()) && (keys == 0 || motion.times.front() >= 0.0f));
  assert(motion.rotations.size() == keys * bones * 4 && motion.rootTranslations.size() == keys * 3);
  tinygltf::Animation animation;
  animation.name = "motion";
  // glTF requires min and max on an animation's time input, hence the bounds here alone.
  const int input = addFloatAccessor(document, motion.times, 1, true, 0);
  for (size_t b = 0; b < bones; ++b) {
    std::vector<float> rotations(keys * 4);
    for (size_t k = 0; k < keys; ++k) {
      // Times major: with 20 bones, bone 3 at key 2 starts at (2 * 20 + 3) * 4 = 172.
      const float* q = &motion.rotations[(k * bones + b) * 4];
      float sign = 1.0f;
      if (k > 0) {
        // q and -q are the same rotation. The comparison is with the key as written, sign
        // included, so a flip carries on to the keys after it.
        const float* before = &rotations[(k - 1) * 4];
        if (q[0] * before[0] + q[1] * before[1] + q[2] * before[2] + q[3] * before[3] < 0.0f) sign = -1.0f;
      }
      for (size_t c = 0; c < 4; ++c) rotations[k * 4 + c] = sign * q[c];
    }
    addChannel(animation, input, addFloatAccessor(document, rotations, 4, false, 0), 1 + static_cast<int>(b),
               "rotation");
  }
  addChannel(animation, input, addFloatAccessor(document, motion.rootTranslations, 3, false, 0), 1, "translation");
  document.animations.push_back(animation);
}
