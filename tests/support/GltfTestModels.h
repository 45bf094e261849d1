#pragma once

#include <tiny_gltf.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "math/Vector3.h"

// Small glTF models built in the tests with tinygltf's writer.
namespace gltftest {

// Roles of the joints of the test humanoid, in the order they are made (parents first).
enum Role {
  Hips, Spine, Chest, Neck, Head, HeadEnd,
  LShoulder, LUpperArm, LForeArm, LHand, LFinger,
  RShoulder, RUpperArm, RForeArm, RHand, RFinger,
  LUpLeg, LLeg, LFoot, LToe,
  RUpLeg, RLeg, RFoot, RToe,
  RoleCount
};

using NameStyle = std::array<const char*, RoleCount>;
extern const NameStyle mixamoNames;
extern const NameStyle unrealNames;
extern const NameStyle blenderNames;
extern const NameStyle bipedNames;
extern const NameStyle namelessNames;

struct Joint {
  std::string name;
  int parent = -1;
  Vector3 offset;  // from the parent's joint, in the model's frame (y up, facing +z, left at +x)
};

// The test humanoid's joints, about 1.9 tall with its feet at y = 0.
std::vector<Joint> humanoid(const NameStyle& names);
// Adds three-joint fingers to each hand and a twist joint to each forearm.
void addFingersAndTwists(std::vector<Joint>& joints);

struct ModelOptions {
  bool skinned = true;       // one skinned mesh; else one mesh per joint node
  int boxSegments = 1;       // each box face is split into this many squares a side
  bool textured = false;     // the arms and legs carry a cut-out texture with two images
  bool meshNodes = false;    // not skinned: each mesh on a node of its own below its joint's
                             // node and at the model's origin, as suites write meshes parented
                             // to bones
  // Skinned: the left arm is one tube from the shoulder to the wrist in place of its two boxes,
  // weighted from the upper arm to the forearm across 0.1 around the elbow.
  bool blendedLeftArm = false;
};

// A model with a box along each joint's bone (a small cube at a leaf); skinned boxes are
// weighted wholly to their joint.
tinygltf::Model humanoidModel(const std::vector<Joint>& joints, const ModelOptions& options);
// A model of one node holding one box, with no skin and no hierarchy.
tinygltf::Model singleBoxModel();

// The model as .glb bytes.
std::vector<uint8_t> glbBytes(const tinygltf::Model& model);
// The model as .gltf JSON, its buffers embedded as data URIs.
std::string gltfJson(const tinygltf::Model& model);

// Appends a buffer view and accessor of float elements to the model's one buffer.
int addFloatAccessor(tinygltf::Model& model, const std::vector<float>& values, int type, int target);

}  // namespace gltftest
