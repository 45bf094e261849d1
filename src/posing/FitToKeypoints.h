#pragma once

#include <string>
#include <vector>

#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "posing/BodyKeypoints.h"
#include "posing/ViewProjection.h"

struct Model;

// A pose, a placement and a camera that show a human character on one person's keypoints.
struct KeypointFit {
  std::vector<Quaternion> orientations;  // every bone's, by index: unit turns within the joint limits
  Vector3 position;                      // the model's placement (z is 0: the camera's distance takes the depth)
  ViewCamera camera;
  double worstPixels = 0.0;  // how far the point furthest from its image point stayed off
};

// Fits the human character model (its bones, lengths and rest pose; face points on its head
// as findFacePoints places them) to the keypoints with a confidence above 0, given in image's
// pixels: the camera's yaw, pitch and distance, the model's placement and the turns of the
// hip, spine, head, clavicles, upper arms, forearms, thighs and shins, every other bone at
// rest. What the points leave open is read as a body holds itself: joints within their
// limits, elbows and knees bent the way they bend, the facing the left/right order and the
// face points agree with, else the pose nearest the rest pose (a knee or an elbow bent coming
// nearer than a limb swung as far). Returns false with a message
// for a model without a human skeleton or fewer than the four torso points (both shoulders,
// both hips); fit is then untouched.
bool fitToKeypoints(const Model& model, const FacePoints& face, const OpenPoseKeypoints& points, const ViewImage& image,
                    KeypointFit& fit, std::string& error);
