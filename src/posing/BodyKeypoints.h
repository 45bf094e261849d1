#pragma once

// The body points of the COCO layout OpenPose uses, where they sit on a human character, and
// one person's points in an image: what the renders write and what a fit reads.

#include <array>

#include "math/Vector3.h"
#include "model/BoneRoles.h"

// The 18 body points of the COCO layout OpenPose writes, in its order.
enum class OpenPosePoint {
  Nose,
  Neck,
  RightShoulder,
  RightElbow,
  RightWrist,
  LeftShoulder,
  LeftElbow,
  LeftWrist,
  RightHip,
  RightKnee,
  RightAnkle,
  LeftHip,
  LeftKnee,
  LeftAnkle,
  RightEye,
  LeftEye,
  RightEar,
  LeftEar
};
inline constexpr int openPosePointCount = 18;

// A body point at a bone's joint, by the bone's role and side.
struct JointPoint {
  OpenPosePoint point;
  BoneRole role;
  BodySide side;
};

// The 13 body points at joints: the neck at the head's; the shoulders, elbows and wrists at the
// upper arm's, forearm's and hand's; the hips, knees and ankles at the thigh's, shin's and ankle's.
inline constexpr JointPoint openPoseJoints[] = {
    {OpenPosePoint::Neck, BoneRole::Head, BodySide::Middle},
    {OpenPosePoint::RightShoulder, BoneRole::UpperArm, BodySide::Right},
    {OpenPosePoint::RightElbow, BoneRole::LowerArm, BodySide::Right},
    {OpenPosePoint::RightWrist, BoneRole::Hand, BodySide::Right},
    {OpenPosePoint::LeftShoulder, BoneRole::UpperArm, BodySide::Left},
    {OpenPosePoint::LeftElbow, BoneRole::LowerArm, BodySide::Left},
    {OpenPosePoint::LeftWrist, BoneRole::Hand, BodySide::Left},
    {OpenPosePoint::RightHip, BoneRole::UpperLeg, BodySide::Right},
    {OpenPosePoint::RightKnee, BoneRole::LowerLeg, BodySide::Right},
    {OpenPosePoint::RightAnkle, BoneRole::Ankle, BodySide::Right},
    {OpenPosePoint::LeftHip, BoneRole::UpperLeg, BodySide::Left},
    {OpenPosePoint::LeftKnee, BoneRole::LowerLeg, BodySide::Left},
    {OpenPosePoint::LeftAnkle, BoneRole::Ankle, BodySide::Left},
};

// One point in image pixels from the top left corner (pixel centres at whole numbers), with its
// confidence: 0 for a point not found (the renders write 1, and 0, 0, 0 for a point outside
// the image).
struct Keypoint {
  double x = 0.0;
  double y = 0.0;
  double confidence = 0.0;
};

using OpenPoseKeypoints = std::array<Keypoint, openPosePointCount>;

// Whether a point was found: a confidence above 0 and finite numbers.
bool foundKeypoint(const Keypoint& k);

// A hand's 21 points in OpenPose's hand order: the wrist, then the thumb, index, middle, ring
// and pinky fingers, four points each from the base to the tip.
inline constexpr int handPointCount = 21;
using HandKeypoints = std::array<Keypoint, handPointCount>;

// Both hands of one person; a hand not found has every point's confidence 0.
struct HandPoints {
  HandKeypoints left{};
  HandKeypoints right{};
};

// The nose, eyes and ears as fixed points of the head bone, in its mesh coordinates.
struct FacePoints {
  Vector3 nose;
  Vector3 rightEye;
  Vector3 leftEye;
  Vector3 rightEar;
  Vector3 leftEar;
};

struct Model;

// The 18 points of model as posed now in the scene: the joints of openPoseJoints, and the face
// points on the head bone (with its scale). The model must have a human skeleton.
std::array<Vector3, openPosePointCount> bodyScenePoints(const Model& model, const FacePoints& face);
