#pragma once

#include <vector>

#include "state/SceneViewport.h"

struct IkChain;
struct InteractionState;
struct Model;
struct ModelGl;
struct ReferenceImage;

// What a frame draws and how: the models and their GL caches, the interaction state that shows them, the two-bone
// chain whose markers it draws, the client area and the scene's part of it. The drawing reads
// them and never changes them.
struct FrameView {
  const std::vector<Model>& models;
  const std::vector<ModelGl>& sceneGl;
  const InteractionState& interaction;
  const IkChain& ikChain;
  int width = 0;  // the client area, in pixels
  int height = 0;
  SceneViewport scene;  // the area left of the panel while it is shown, else the whole client area
  const ReferenceImage* reference = nullptr;  // drawn behind the scene; none: nothing is
};
