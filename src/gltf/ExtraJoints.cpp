#include "gltf/ExtraJoints.h"

#include <algorithm>
#include <set>

#include "gltf/JointNames.h"
#include "gltf/LowerCase.h"
#include "model/BoneNames.h"
#include "model/BoneRoles.h"
#include "model/ExtraBones.h"

namespace {

constexpr int hipBone = boneWithRole(BoneRole::Hip);
constexpr int headBone = boneWithRole(BoneRole::Head);

// Per joint: the bone among the 32 it stands for, -1 for none (the root's joint counts as none).
std::vector<int> mappedBones(const ImportScene& scene, const JointMapping& mapping) {
  std::vector<int> bone(scene.joints.size(), -1);
  for (size_t b = 1; b < mapping.joint.size(); ++b) {
    if (mapping.joint[b] >= 0) bone[static_cast<size_t>(mapping.joint[b])] = static_cast<int>(b);
  }
  return bone;
}

// Whether the joint's name gives it a part of the body the 32 bones stand for (a second spine
// or neck joint, the head below a neck that took the head's bone): it goes with the bone of its
// mapped ancestor. Palm and metacarpal joints are left to be bones of their own.
bool namedForTheBody(const ImportScene& scene, size_t joint) {
  const BodyPart part = classifyJointName(scene.joints[joint].name).part;
  return part != BodyPart::Other && part != BodyPart::Hand;
}

// Per joint: whether it is part of a bone among the 32 that its mapped ancestor stands for:
// it holds a mapped joint below it, its name gives it a part of the body (namedForTheBody), or
// it continues the spine above a head found by the skeleton's shape (the joints that reach
// highest from it, which the names would have called the head's).
std::vector<bool> partOfTheBody(const ImportScene& scene, const JointMapping& mapping, const std::vector<int>& mapped) {
  const size_t n = scene.joints.size();
  std::vector<bool> part(n, false);
  std::vector<double> highest(n);
  for (size_t j = 0; j < n; ++j) highest[j] = scene.joints[j].position.y;
  // Joints come parents first, so one pass from the end gathers every subtree.
  for (size_t j = n; j-- > 0;) {
    if (mapped[j] >= 0) part[j] = true;
    const int parent = scene.joints[j].parent;
    if (parent < 0) continue;
    if (part[j]) part[static_cast<size_t>(parent)] = true;
    highest[static_cast<size_t>(parent)] = std::max(highest[static_cast<size_t>(parent)], highest[j]);
  }
  for (size_t j = 0; j < n; ++j) part[j] = part[j] || (mapped[j] < 0 && namedForTheBody(scene, j));
  if (mapping.source[headBone] != MappingSource::Shape) return part;
  for (int j = mapping.joint[headBone]; !scene.joints[static_cast<size_t>(j)].children.empty();) {
    const std::vector<int>& children = scene.joints[static_cast<size_t>(j)].children;
    j = *std::max_element(children.begin(), children.end(), [&](int a, int b) {
      return highest[static_cast<size_t>(a)] < highest[static_cast<size_t>(b)];
    });
    part[static_cast<size_t>(j)] = true;
  }
  return part;
}

// The name as one token of printable ASCII, short enough to leave room for a number after it.
std::string tokenOf(const std::string& name) {
  constexpr size_t roomForNumber = 8;
  std::string token = name.substr(0, maxExtraBoneText - roomForNumber);
  for (char& c : token) {
    if (c <= ' ' || c > '~') c = '_';
  }
  return token.empty() ? "_" : token;
}

}  // namespace

std::vector<std::string> extraBoneNames(const ImportScene& scene, const std::vector<ExtraJoint>& extras) {
  std::set<std::string> taken;
  for (const char* name : boneNames) taken.insert(lowerCase(name));
  std::vector<std::string> names;
  for (const ExtraJoint& extra : extras) {
    const std::string token = tokenOf(scene.joints[static_cast<size_t>(extra.joint)].name);
    std::string name = token;
    for (int number = 2; taken.count(lowerCase(name)) > 0; ++number) name = token + "_" + std::to_string(number);
    taken.insert(lowerCase(name));
    names.push_back(name);
  }
  return names;
}

std::vector<ExtraJoint> extraJointsOf(const ImportScene& scene, const JointMapping& mapping) {
  const std::vector<int> mapped = mappedBones(scene, mapping);
  const std::vector<bool> part = partOfTheBody(scene, mapping, mapped);
  std::vector<ExtraJoint> extras;
  std::vector<int> boneOf(scene.joints.size(), -1);
  for (size_t j = 0; j < scene.joints.size(); ++j) {
    const int parent = scene.joints[j].parent;
    const int above = parent < 0 ? -1 : boneOf[static_cast<size_t>(parent)];
    if (mapped[j] >= 0) {
      boneOf[j] = mapped[j];
    } else if (!part[j]) {
      boneOf[j] = firstExtraBone + static_cast<int>(extras.size());
      extras.push_back({static_cast<int>(j), above < 0 ? hipBone : above, "", MappingSource::None});
    } else {
      boneOf[j] = above;
    }
  }
  return extras;
}

std::vector<int> bonesOfJoints(const ImportScene& scene, const JointMapping& mapping,
                               const std::vector<ExtraJoint>& extras) {
  std::vector<int> bone = mappedBones(scene, mapping);
  for (size_t e = 0; e < extras.size(); ++e)
    bone[static_cast<size_t>(extras[e].joint)] = firstExtraBone + static_cast<int>(e);
  // Joints come parents first, so each inherits from a parent already settled.
  for (size_t j = 0; j < scene.joints.size(); ++j) {
    if (bone[j] >= 0) continue;
    const int parent = scene.joints[j].parent;
    bone[j] = parent >= 0 ? bone[static_cast<size_t>(parent)] : hipBone;
  }
  return bone;
}
