#pragma once

#include "math/Matrix4.h"
#include "math/Vector3.h"

struct InteractionState;

// Where the scene is seen from: the turn of the view and the eye's distance, either from the
// program's pivot or, orbiting, from a centre that stays in the middle of the view.
struct Camera {
  double yaw = 0.0;         // degrees, as the right drag turns the camera
  double pitch = 0.0;       // degrees
  double distance = 500.0;  // scene units: the pivot's offset; orbiting, the eye's distance from the centre
  bool orbit = false;
  Vector3 orbitCentre;        // scene coordinates, when orbiting
  double fieldOfView = 45.0;  // degrees, the projection's vertical angle
};

// The transforms a view was drawn with: scene to eye, eye to clip, and the viewport.
struct CameraMatrices {
  Matrix4 modelview;
  Matrix4 projection;
  int viewport[4] = {};  // x, y, width, height
};

// The modelview, projection and viewport current on the GL context.
CameraMatrices currentCameraMatrices();

// The camera the interaction state looks through.
Camera interactionCamera(const InteractionState& interaction);

// Loads the camera's view onto the modelview matrix (leaving GL_MODELVIEW current): the scene
// scaled by 1/128 into eye units, turned by pitch after yaw, with y and z mirrored so that the
// scene's y points down the screen; orbiting, the centre `distance` in front of the eye.
void loadViewMatrix(const Camera& camera);
// Multiplies the current matrix by the view's turn alone: pitch after yaw, then the mirror of
// y and z (the orientation marker's axes).
void multiplyViewTurn(double yaw, double pitch);
// Loads the scene's perspective onto the projection matrix: fieldOfView degrees from the
// bottom to the top of a width × height viewport, near 0.5 and far 200, leaving GL_MODELVIEW
// current. A viewport without area keeps the projection it had, as no aspect ratio is finite.
void loadProjection(int width, int height, double fieldOfView);

// The scene point under window position (windowX, windowY) (GL window coordinates, from the
// bottom left) on the plane through planePoint that faces the eye, seen through matrices;
// false when the position's ray runs along the plane or cannot be unprojected.
bool unprojectOntoPlane(const CameraMatrices& matrices, double windowX, double windowY, const Vector3& planePoint,
                        Vector3& point);
