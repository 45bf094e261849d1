#pragma once

#include <vector>

#include "state/SceneViewport.h"

struct IkChain;
struct InteractionState;
struct Model;

// What a frame draws and how: the models, the interaction state that shows them, the two-bone
// chain whose markers it draws, the client area and the scene's part of it. The drawing reads
// them and never changes them.
struct FrameView {
  const std::vector<Model>& models;
  const InteractionState& interaction;
  const IkChain& ikChain;
  int width = 0;  // the client area, in pixels
  int height = 0;
  SceneViewport scene;  // the area left of the panel while it is shown, else the whole client area
};
