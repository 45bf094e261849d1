// A picture behind the scene, or the picture keypoints were found in, placed in the viewport.

#include "render/ReferenceImageRect.h"

ImageRect referenceImageRect(double imageWidth, double imageHeight, int viewportWidth, int viewportHeight) {
  if (!(imageWidth > 0.0 && imageHeight > 0.0) || viewportWidth <= 0 || viewportHeight <= 0) return {};
  const double scale = viewportHeight / imageHeight;
  ImageRect rect;
  rect.width = imageWidth * scale;
  rect.height = viewportHeight;
  rect.x = (viewportWidth - rect.width) * 0.5;
  return rect;
}
