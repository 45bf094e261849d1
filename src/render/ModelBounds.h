#pragma once

#include <vector>

#include "math/Vector3.h"

struct Model;

// The box the drawn vertices of a model fill, in scene coordinates.
struct ModelBounds {
  bool empty = true;  // no primitive draws a vertex; min and max are then the model position
  Vector3 min;
  Vector3 max;
};

// The box of every corner of every primitive of the model as the drawing walk places it, and
// of its skinned mesh as posed.
ModelBounds drawnBounds(const Model& model);
// The box of the models drawn together (empty when none draws a vertex).
ModelBounds sceneBounds(const std::vector<Model>& models);
// The middle of the box.
Vector3 boundsCentre(const ModelBounds& bounds);
