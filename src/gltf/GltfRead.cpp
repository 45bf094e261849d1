/*
 * Turns glTF bytes, or a file of them, into an ImportScene through a chain in which each step
 * needs the one before: load the document, decode its meshopt views, walk the nodes, collect
 * joints and materials, then append the triangles of each visited node's mesh. The first failure
 * ends the chain, and its message gains the mesh and the path on its way out. The byte reader
 * leaves a whole scene or an empty one, never a partial one.
 */
#include "gltf/GltfRead.h"

#include <tiny_gltf.h>

#include "gltf/GltfAccessor.h"
#include "gltf/GltfJoints.h"
#include "gltf/GltfLoad.h"
#include "gltf/GltfMaterials.h"
#include "gltf/GltfPrimitive.h"
#include "gltf/GltfSceneNodes.h"
#include "gltf/MeshoptViews.h"
#include "gltf/PrintableText.h"
#include "model/SafeFileRead.h"

namespace {

using tinygltf::Model;

// The scene of a loaded model: its joints, materials and the triangles of every mesh its
// nodes hold; false with error for a node naming no mesh or a scene without triangles.
bool convert(const Model& model, ImportScene& scene, std::string& error) {
  AccessorSource source{model};
  SceneNodes nodes;
  if (!walkScene(model, nodes, error)) return false;
  std::vector<int> jointOfNode;
  // Needs the finished walk, and fills the jointOfNode table that readPrimitive uses below to
  // weight vertices.
  collectJoints(model, nodes, scene, jointOfNode);
  collectMaterials(model, scene);
  // Only nodes the walk reached are listed, so a mesh held elsewhere adds nothing, while one held
  // by two nodes is read twice, placed by each.
  for (const int node : nodes.order) {
    const int mesh = model.nodes[static_cast<size_t>(node)].mesh;
    if (mesh < 0) continue;
    if (static_cast<size_t>(mesh) >= model.meshes.size()) {
      error = "node " + std::to_string(node) + " names mesh " + std::to_string(mesh) + ", which does not exist";
      return false;
    }
    for (const tinygltf::Primitive& primitive : model.meshes[static_cast<size_t>(mesh)].primitives) {
      if (!readPrimitive(source, nodes, jointOfNode, node, primitive, scene, error)) {
        error = "mesh " + std::to_string(mesh) + ": " + error;
        return false;
      }
    }
  }
  // Primitives of points or lines are passed over without an error, so a model made only of them
  // is caught here.
  if (scene.triangles.empty()) {
    error = "the model's scene has no triangles";
    return false;
  }
  return true;
}

// The slash is kept: "models/a.glb" gives "models/" and "/a.glb" gives "/", while a bare "a.glb"
// gives ".".
std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

bool readModel(const std::vector<uint8_t>& bytes, const std::string& baseDirectory, ExternalFiles external,
               ImportScene& scene, std::string& error) {
  Model model;
  return loadGltfDocument(bytes, baseDirectory, external, model, error) && decodeMeshoptViews(model, error) &&
         convert(model, scene, error);
}

}  // namespace

bool readGltfBytes(const std::vector<uint8_t>& bytes, const std::string& baseDirectory, ExternalFiles external,
                   ImportScene& scene, std::string& error) {
  scene = ImportScene{};
  if (!readModel(bytes, baseDirectory, external, scene, error)) {
    // Messages quote the file's names and bytes: they go to a terminal escaped.
    error = printableText(error);
    // convert may have added joints, materials or triangles before it failed.
    scene = ImportScene{};
    return false;
  }
  return true;
}

bool readGltfFile(const std::string& path, ImportScene& scene, std::string& error) {
  std::vector<uint8_t> bytes;
  // A failure here leaves the caller's scene as it was, since only readGltfBytes clears it.
  if (readRegularFile(path, gltfModelFileLimit, bytes, error) != FileReadResult::Read) {
    error = printableText(error);
    return false;
  }
  if (!readGltfBytes(bytes, folderOf(path), ExternalFiles::Read, scene, error)) {
    // The message was already escaped by readGltfBytes, so only the path still needs it.
    error = printableText(path) + ": " + error;
    return false;
  }
  return true;
}
