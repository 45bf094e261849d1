#pragma once

#include "posing/ViewProjection.h"
#include "render/Camera.h"

// The matrices and viewport a frame of image's size shows the camera's view with, as the
// program sets them up for a picture of that size from the window's lower left corner.
inline CameraMatrices cameraMatricesOf(const ViewCamera& camera, const ViewImage& image) {
  CameraMatrices matrices;
  matrices.modelview = viewMatrix(camera);
  matrices.projection = projectionMatrix(image);
  matrices.viewport[2] = image.width;
  matrices.viewport[3] = image.height;
  return matrices;
}
