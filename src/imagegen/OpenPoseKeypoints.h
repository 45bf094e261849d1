#pragma once

#include <array>

#include "math/Vector3.h"
#include "model/BoneRoles.h"
#include "render/ImagePasses.h"

struct Model;

// The 18 body points of the COCO layout OpenPose writes, in its order.
enum class OpenPosePoint {
  Nose, Neck, RightShoulder, RightElbow, RightWrist, LeftShoulder, LeftElbow, LeftWrist, RightHip, RightKnee,
  RightAnkle, LeftHip, LeftKnee, LeftAnkle, RightEye, LeftEye, RightEar, LeftEar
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

// One point in image pixels from the top left corner (pixel centres at whole numbers), with
// confidence 1; a point outside the image is 0, 0, 0.
struct Keypoint {
  double x = 0.0;
  double y = 0.0;
  double confidence = 0.0;
};

using OpenPoseKeypoints = std::array<Keypoint, openPosePointCount>;

// The nose, eyes and ears as fixed points of the head bone, in its mesh coordinates.
struct FacePoints {
  Vector3 nose;
  Vector3 rightEye;
  Vector3 leftEye;
  Vector3 rightEar;
  Vector3 leftEar;
};

// The face points of model, placed on its head bone's mesh as the model is posed now (its rest
// pose, where the head is upright and faces the front). Where its skin has eye joints: the eyes
// on the first surface in front of them, the nose at the front-most point of the face below
// them, the ears where rays from the sides meet the head between the eyes' and the nose's
// height. Else the nose and eyes where rays from the front meet the face, the ears where rays
// from the sides meet the head, at set fractions of the head mesh's height and width. A head
// without a mesh keeps them at its joint.
FacePoints findFacePoints(const Model& model);

// Where scenePoint lands in an image drawn with camera: false when it lies behind the eye or
// outside the viewport.
bool projectToImage(const CameraMatrices& camera, const Vector3& scenePoint, double& x, double& y);

// The 18 keypoints of model as posed now, seen with camera: the joints of openPoseJoints and
// the face points on the head.
OpenPoseKeypoints openPoseKeypoints(const Model& model, const FacePoints& face, const CameraMatrices& camera);
