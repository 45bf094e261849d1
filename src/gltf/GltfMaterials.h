#pragma once

#include "gltf/ImportScene.h"

namespace tinygltf {
class Model;
}

// Adds the model's decoded images (8-bit RGBA ones of the size they claim; others are left
// out) to scene.images and one material per material of the model to scene.materials: its
// base colour factor clamped to 0 .. 1, the image of its base colour texture (-1 for none or
// one left out), its alpha mode and cutoff, and whether it is unlit.
void collectMaterials(const tinygltf::Model& model, ImportScene& scene);
