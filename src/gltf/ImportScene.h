#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "model/RgbaImage.h"

// A glTF model reduced to what the importer uses, in the model's own frame (y up, the
// character facing +z) and the model's own units.

// One joint of the skeleton: a skin joint, or any node of a model without a skin.
struct ImportJoint {
  std::string name;
  int parent = -1;            // the nearest ancestor that is a joint; -1 for none
  std::vector<int> children;  // joints whose parent this is
  Vector3 position;           // the joint's origin in the scene
  Quaternion rotation;        // the joint's axes in the scene (scale removed)
  // The bone's length in the scene's units where the node's extras give one ("length", in
  // the node's own units along its bone axis); negative when they give none.
  double length = -1.0;
  // The node's own rotation where its extras give the bone's rest orientation
  // ("restOrientation", as the program's own export writes them; the scene then stands in the
  // rest pose): the pose the model was saved in, relative to the parent node.
  std::optional<Quaternion> pose;
};

// Skin weight on one joint.
struct JointWeight {
  int joint = -1;  // index into joints; -1 for an unused entry
  double weight = 0.0;
};

// One corner of a triangle, as the scene shows it.
struct ImportCorner {
  Vector3 position;
  Vector3 normal;                                   // unit; zero when the model gives none
  std::array<double, 4> color{1.0, 1.0, 1.0, 1.0};  // the vertex colour, linear RGBA
  std::array<double, 2> uv{0.0, 0.0};               // texture coordinates of the material's set
  // Its vertex's skin weights, summing to 1 (a vertex of a mesh without a skin: its node's
  // joint at 1); none when no joint carries it.
  std::array<JointWeight, 4> weights;
};

// Most joints a triangle's corners can name: four each.
inline constexpr size_t maxTriangleJoints = 12;

struct ImportTriangle {
  std::array<ImportCorner, 3> corners;
  int material = -1;  // index into materials; -1 for the default material
  // The skin weight each joint carries, summed over the three corners, one entry a joint; a
  // corner of a mesh without a skin gives its node's joint a weight of 1.
  std::array<JointWeight, maxTriangleJoints> weights;
};

enum class AlphaMode { Opaque, Mask, Blend };

struct ImportMaterial {
  std::array<double, 4> baseColor{1.0, 1.0, 1.0, 1.0};  // linear RGBA factor
  int image = -1;                                       // index into images; -1 when untextured
  AlphaMode alphaMode = AlphaMode::Opaque;
  double alphaCutoff = 0.5;
  bool unlit = false;  // KHR_materials_unlit: colours are shown as they are, with no light
};

struct ImportScene {
  std::vector<ImportJoint> joints;
  std::vector<ImportTriangle> triangles;
  std::vector<ImportMaterial> materials;
  std::vector<RgbaImage> images;
  bool skinned = false;  // the joints came from a skin
  // Scene units per model unit when the joints' nodes give their bones' rest orientations in
  // their extras, as the program's own export does (the scale of the first such node); 0
  // otherwise.
  double ownExportScale = 0.0;
};
