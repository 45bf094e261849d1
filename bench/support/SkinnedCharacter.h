#pragma once

#include <memory>

struct Model;
struct SkinnedMesh;

// A skinned mesh of about triangles triangles on model's bones as they are posed now: a
// sixteen-sided tube along each bone (a ring of them round a bone of no length), coloured per
// bone, its first rings weighted from the parent to the bone across the joint. Textured, every
// tube is a cut-out wrapped once round and once along by one 1024 by 1024 checked image with
// see-through squares, as a character's own texture is drawn.
std::shared_ptr<SkinnedMesh> tubeSkin(const Model& model, int triangles, bool textured = false);
