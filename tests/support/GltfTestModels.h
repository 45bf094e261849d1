#pragma once

#include <tiny_gltf.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "math/Quaternion.h"
#include "math/Vector3.h"

// Small glTF models built in the tests with tinygltf's writer.
namespace gltftest {

// Roles of the joints of the test humanoid, in the order they are made (parents first).
enum Role {
  Hips,
  Spine,
  Chest,
  Neck,
  Head,
  HeadEnd,
  LShoulder,
  LUpperArm,
  LForeArm,
  LHand,
  LFinger,
  RShoulder,
  RUpperArm,
  RForeArm,
  RHand,
  RFinger,
  LUpLeg,
  LLeg,
  LFoot,
  LToe,
  RUpLeg,
  RLeg,
  RFoot,
  RToe,
  RoleCount
};

using NameStyle = std::array<const char*, RoleCount>;
extern const NameStyle mixamoNames;
extern const NameStyle unrealNames;
extern const NameStyle blenderNames;
extern const NameStyle bipedNames;
extern const NameStyle namelessNames;
// Names that speak of a humanoid only in part, as some sample rigs have them: a numbered
// torso and neck, every arm and leg joint "arm"/"leg" with a side and a number, no hips.
extern const NameStyle partlyStandardNames;

struct Joint {
  std::string name;
  int parent = -1;
  Vector3 offset;              // from the parent's joint, in the model's frame (y up, facing +z, left at +x)
  Quaternion turn = identity;  // the joint's axes turned from its parent's, in the model's frame
};

// The test humanoid's joints, about 1.9 tall with its feet at y = 0.
std::vector<Joint> humanoid(const NameStyle& names);
// The humanoid with its legs hanging from a pelvis joint below the hips, not from the hips.
std::vector<Joint> legsBelowAPelvis(const NameStyle& names);
// Adds a joint "Root" on the floor below the hips as the skeleton's root, the hips hung from
// it, as rigs made for games have it; returns its index.
int addRootOnTheFloor(std::vector<Joint>& joints);
// Hangs the joint of each role from the joint parent instead, where it is in the model kept.
void rehang(std::vector<Joint>& joints, int parent, std::initializer_list<Role> roles);
// Inserts a twist joint, named as the joint with "_twist" after it, halfway along the bone of
// each role (to the next role's joint), as a link of its chain.
void addTwistsInTheChains(std::vector<Joint>& joints, std::initializer_list<Role> roles);
// The humanoid with its arms hanging 45 degrees down from the shoulders.
std::vector<Joint> armsDown(const NameStyle& names);
// The joint of role turned about its parent bone's direction by degrees (its children kept
// where they were), as a rig with a stray rest twist has it.
void twistJoint(std::vector<Joint>& joints, Role role, double degrees);
// A four-legged animal about 1 tall facing +z: a horizontal spine from the pelvis to the
// chest, hind legs below the pelvis, front legs below the chest, a neck and head up front
// and a tail.
std::vector<Joint> quadruped();
// Adds three-joint fingers to each hand and a twist joint to each forearm.
void addFingersAndTwists(std::vector<Joint>& joints);

struct ModelOptions {
  bool skinned = true;     // one skinned mesh; else one mesh per joint node
  int boxSegments = 1;     // each box face is split into this many squares a side
  bool textured = false;   // the arms and legs carry a cut-out texture with two images
  bool painted = false;    // textured: the images are painted (shaded skin, striped cloth,
                           // leather with an emblem, a little grain) instead of flat colours
  bool meshNodes = false;  // not skinned: each mesh on a node of its own below its joint's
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

// The model, its accessors' buffer views compressed with EXT_meshopt_compression (index views
// as triangles, the rest as attributes, no filter) and the uncompressed data given only as a
// fallback buffer without bytes: a .glb (the compressed data in its binary chunk after the
// model's own) when binary, else .gltf JSON (the compressed data a buffer of its own).
std::vector<uint8_t> meshoptCompressed(const tinygltf::Model& model, bool binary);

// Appends a buffer view and accessor of float elements to the model's one buffer.
int addFloatAccessor(tinygltf::Model& model, const std::vector<float>& values, int type, int target);

}  // namespace gltftest
