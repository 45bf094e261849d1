/*
 * Copies a loaded model's images and materials into the import scene. Images go first, because
 * leaving some out shifts the indices of the rest and materials must name them by their new ones.
 */
#include "gltf/GltfMaterials.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gltf/GltfSceneNodes.h"

void collectMaterials(const tinygltf::Model& model, ImportScene& scene) {
  // Maps the model's image indices to the scene's, -1 for one left out: with the second of three
  // dropped it holds 0, -1, 1.
  std::vector<int> imageIndex(model.images.size(), -1);
  for (size_t i = 0; i < model.images.size(); ++i) {
    const tinygltf::Image& image = model.images[i];
    // A negative side counts as 0, since cast to size_t it would become a huge number.
    const size_t expected =
        static_cast<size_t>(std::max(image.width, 0)) * static_cast<size_t>(std::max(image.height, 0)) * 4;
    if (image.width < 1 || image.height < 1 || image.component != 4 || image.bits != 8 ||
        image.image.size() != expected) {
      continue;
    }
    imageIndex[i] = static_cast<int>(scene.images.size());
    scene.images.push_back({image.width, image.height, image.image});
  }
  for (const tinygltf::Material& m : model.materials) {
    ImportMaterial material;
    const std::vector<double>& factor = m.pbrMetallicRoughness.baseColorFactor;
    // A factor of the wrong length or with a value that is not finite leaves the material's
    // default colour.
    if (factor.size() == 4 && allFinite(factor)) {
      for (size_t c = 0; c < 4; ++c) material.baseColor[c] = std::clamp(factor[c], 0.0, 1.0);
    }
    const int texture = m.pbrMetallicRoughness.baseColorTexture.index;
    // The texture and its source are both range-checked, as either may be -1 or point past its
    // list.
    if (texture >= 0 && static_cast<size_t>(texture) < model.textures.size()) {
      const int source = model.textures[static_cast<size_t>(texture)].source;
      if (source >= 0 && static_cast<size_t>(source) < imageIndex.size())
        material.image = imageIndex[static_cast<size_t>(source)];
    }
    material.alphaMode = m.alphaMode == "MASK"    ? AlphaMode::Mask
                         : m.alphaMode == "BLEND" ? AlphaMode::Blend
                                                  : AlphaMode::Opaque;
    // 0.5 is glTF's own default cutoff.
    material.alphaCutoff = std::isfinite(m.alphaCutoff) ? m.alphaCutoff : 0.5;
    material.unlit = m.extensions.count("KHR_materials_unlit") > 0;
    scene.materials.push_back(material);
  }
}
