#pragma once

#include "math/Matrix4.h"
#include "math/Vector3.h"

// The program's camera when it turns about its pivot (not orbiting), as numbers: what a fit
// finds and what the interaction state keeps.
struct ViewCamera {
  double yaw = 0.0;         // degrees
  double pitch = 0.0;       // degrees
  double distance = 500.0;  // scene units: the pivot's offset
};

// The picture the camera draws: its size in pixels and its vertical field of view.
struct ViewImage {
  int width = 512;
  int height = 512;
  double fieldOfView = 45.0;  // degrees
};

// The modelview the renderer loads for camera, computed on the processor in double precision:
// the scene moved by distance along z, mirrored in y and z, turned by yaw then pitch, scaled
// by 1/128 and set 10 eye units in front of the eye.
Matrix4 viewMatrix(const ViewCamera& camera);
// The perspective projection of image: near 0.5, far 200, as the renderer loads it.
Matrix4 projectionMatrix(const ViewImage& image);

// Where scenePoint lands in image (pixels from the top left, pixel centres at whole numbers),
// seen through modelview and projection; false when it lies on or behind the near plane.
bool projectPoint(const Matrix4& modelview, const Matrix4& projection, const ViewImage& image,
                  const Vector3& scenePoint, double& x, double& y);
// The line of scene points that land on the image point (x, y) seen through modelview and
// projection: from the eye (origin) along a unit direction; the inverse of projectPoint.
struct SceneRay {
  Vector3 origin;
  Vector3 direction;
};
SceneRay imageRay(const Matrix4& modelview, const Matrix4& projection, const ViewImage& image, double x, double y);
