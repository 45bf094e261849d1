#pragma once

#include <vector>

#include "math/Matrix4.h"
#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "model/BoneRoles.h"
#include "posing/BodyKeypoints.h"
#include "posing/ViewProjection.h"

struct Model;

// How a fitted model is seen: the camera's matrices, the picture and the model's placement.
struct FittedView {
  Matrix4 view;
  Matrix4 projection;
  ViewImage image;
  Vector3 placement;
};

// Turns the hand of side and its fingers in orientations (every bone's by index, the body's
// already fitted) so that the hand's points found (see foundKeypoint) land on their image
// points: the hand bone within its limit from the finger bases, then each finger's joints
// within theirs (see jointLimit: each folding toward the palm from straight, a knuckle also
// spreading). What the points leave open is read as the pose nearest the one the bones had. A side without every finger bone, or without a point found, is left as it is.
void fitHand(const Model& model, BodySide side, const HandKeypoints& points, const FittedView& view,
             std::vector<Quaternion>& orientations);

// The furthest a hand point found lies from its image point with the model posed by
// orientations: 0 for a side without fingers or points found, infinity for a point the camera
// does not see.
double worstHandDistance(const Model& model, BodySide side, const HandKeypoints& points, const FittedView& view,
                         const std::vector<Quaternion>& orientations);
