/*
 * Turns a loaded model into an ordered JSON tree, whose keys stay in the order they are inserted.
 * inspectJson walks the bones once and boneJson writes each one, adding the mesh lists only on
 * request. Links between bones are pointers in the model, so they are written as indices into its
 * bone array.
 */
#include "tools/InspectJson.h"

#include <cmath>
#include <string>

#include "model/Model.h"

namespace {

using json = nlohmann::ordered_json;

// Subtracts addresses, so b must be an element of model.bones itself, not a copy: the fourth bone
// gives 3.
int indexOf(const Model& model, const Bone& b) { return static_cast<int>(&b - model.bones.data()); }

json quaternionJson(const Quaternion& q) { return json::array({q.x, q.y, q.z, q.w}); }

// The code is a character's value, so 120 becomes "x" in ASCII.
std::string codeName(int code) { return std::string(1, static_cast<char>(code)); }

int cornerCount(const Primitive& primitive) { return primitive.code == opaqueQuadCode ? 4 : 3; }

json primitiveCounts(const Bone& b) {
  // Starting from zero keeps all four keys in the output, even for a bone with no primitives. A
  // code that occurs in a model must be listed here, since get<int>() throws on the null that a
  // new key starts with.
  json counts = {{"0", 0}, {"2", 0}, {"8", 0}, {"x", 0}};
  for (const Primitive& primitive : b.primitives) {
    json& count = counts[codeName(primitive.code)];
    count = count.get<int>() + 1;
  }
  return counts;
}

json primitiveJson(const Primitive& primitive) {
  json out = {{"code", codeName(primitive.code)},
              {"vertexOffsets", json::array({primitive.vertexOffsets[0], primitive.vertexOffsets[1],
                                             primitive.vertexOffsets[2], primitive.vertexOffsets[3]})}};
  if (primitive.code == texturedTriangleCode) {
    out["texturePage"] = primitive.texturePage;
    json texCoords = json::array();
    for (const auto& uv : primitive.texCoords) texCoords.push_back(json::array({uv[0], uv[1]}));
    out["texCoords"] = texCoords;
  } else {
    json colors = json::array();
    // A triangle lists three colours, though its vertexOffsets above still show all four entries.
    for (int corner = 0; corner < cornerCount(primitive); ++corner) {
      const uint8_t* rgb = primitive.colors[corner];
      colors.push_back(json::array({rgb[0], rgb[1], rgb[2]}));
    }
    out["colors"] = colors;
  }
  return out;
}

json meshJson(const Bone& b) {
  json vertices = json::array();
  for (const MeshVertex& v : b.vertices) vertices.push_back(json::array({v.x, v.y, v.z}));
  json primitives = json::array();
  for (const Primitive& primitive : b.primitives) primitives.push_back(primitiveJson(primitive));
  return {{"vertices", vertices}, {"primitives", primitives}};
}

json boneJson(const Model& model, const Bone& b, bool withMesh) {
  json children = json::array();
  for (const Bone* child : b.children) children.push_back(indexOf(model, *child));
  // "vertices" and "primitives" are counts here; the lists themselves go under "mesh". A bone with
  // no parent gets null, not an index.
  json out = {{"index", indexOf(model, b)},
              {"name", b.name},
              {"parent", b.parent == nullptr ? json(nullptr) : json(indexOf(model, *b.parent))},
              {"children", children},
              {"length", b.length},
              {"scale", b.scale},
              {"orientation", quaternionJson(b.orientation)},
              {"worldOrientation", quaternionJson(b.worldOrientation())},
              {"vertices", b.vertices.size()},
              {"primitives", primitiveCounts(b)}};
  // A bone the extra-bone section describes (a finger, a twist bone) also shows its role and
  // where its joint sits on its parent; the 32 bones of a character show as they always did.
  if (b.jointOffset) {
    out["role"] = b.role.empty() ? json(nullptr) : json(b.role);
    out["jointOffset"] = json::array({b.jointOffset->x, b.jointOffset->y, b.jointOffset->z});
  }
  if (withMesh) out["mesh"] = meshJson(b);
  return out;
}

// The texture size in texels; uScale and vScale are exact reciprocals of powers of two.
long texelsFromScale(double scale) { return scale > 0.0 ? std::lround(1.0 / scale) : 0; }

}  // namespace

json inspectJson(const Model& model, bool withMesh) {
  // Bones keep the model's order, so a bone's position in this array equals its "index".
  json bones = json::array();
  for (const Bone& b : model.bones) bones.push_back(boneJson(model, b, withMesh));
  // A uScale of 1/256 gives a width of 256; a scale of zero or less gives 0 instead of a division.
  return {{"name", model.name},
          {"bones", bones},
          {"textures",
           {{"count", model.paletteCount},
            {"width", texelsFromScale(model.uScale)},
            {"height", texelsFromScale(model.vScale)}}},
          {"uScale", model.uScale},
          {"vScale", model.vScale}};
}
