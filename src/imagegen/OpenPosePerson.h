#pragma once

// One person's keypoints as the OpenPose JSON lists them: the body, the two hands and the face,
// each point in image pixels with its confidence.

#include <array>

#include "posing/BodyKeypoints.h"

// A hand's 21 points in OpenPose's hand order: the wrist, then the thumb, index, middle, ring
// and pinky fingers, four points each from the base to the tip.
inline constexpr int handPointCount = 21;
// The face's 70 points in OpenPose's face order: 17 along the jaw, 5 and 5 along the right and
// left brows, 4 down the nose's bridge and 5 across its base, 6 and 6 around the right and left
// eyes, 12 around the lips and 8 between them, the right and the left pupil.
inline constexpr int facePointCount = 70;

using HandKeypoints = std::array<Keypoint, handPointCount>;
using FaceKeypoints = std::array<Keypoint, facePointCount>;

// Every point of one person; a part the character lacks (fingers, a face seen from behind) has
// all its points at 0, 0 with confidence 0.
struct OpenPosePerson {
  OpenPoseKeypoints body{};
  HandKeypoints leftHand{};
  HandKeypoints rightHand{};
  FaceKeypoints face{};
};
