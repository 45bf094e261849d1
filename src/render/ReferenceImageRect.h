#pragma once

// Where a picture stands in the scene's viewport: fitted to the viewport's height, centred
// across (pixels from the top left of the viewport).
struct ImageRect {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;
};

// The rectangle a picture of imageWidth × imageHeight pixels fills in a viewport of
// viewportWidth × viewportHeight; empty when either has no area.
ImageRect referenceImageRect(double imageWidth, double imageHeight, int viewportWidth, int viewportHeight);
