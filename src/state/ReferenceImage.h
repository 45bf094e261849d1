#pragma once

#include <string>

#include "model/RgbaImage.h"

// The picture drawn behind the scene to pose the figure after: as tall as the scene and
// centred across it, blended over the background by its opacity.
struct ReferenceImage {
  std::string path;  // the file it was read from; empty: none loaded
  RgbaImage image;   // its pixels as decoded
  bool shown = true;
  float opacity = 1.0f;  // 0 (not seen) to 1 (opaque)
};
