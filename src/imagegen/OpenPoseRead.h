#pragma once

#include <string>
#include <string_view>

#include "posing/BodyKeypoints.h"

// One person's body and hand points as an OpenPose JSON gives them, and the picture they lie in.
struct PersonKeypoints {
  OpenPoseKeypoints points{};  // in the picture's pixels; confidence 0 for a point not found
  HandPoints hands{};          // the same; all 0 for a hand the file does not give
  // The picture: the file's canvas_width and canvas_height from 0, 0; without them the box of
  // the points found (the body's and the hands') with a tenth of its height added on every side.
  double left = 0.0;
  double top = 0.0;
  double width = 0.0;
  double height = 0.0;
};

// Reads person (counted from 0 in the file's "people") from an OpenPose JSON's text: its
// "pose_keypoints_2d" in the COCO-18 layout (54 numbers) or the BODY_25 one (75, read as its
// 18 COCO points), and its "hand_left_keypoints_2d" and "hand_right_keypoints_2d" when given
// (63 numbers each; an empty list or null gives no hand). Returns false with a message, out
// untouched, for text that is not an OpenPose JSON, a file without that person, points of
// another layout or of the wrong kind (the message names the list), or a person without the
// four torso points (both shoulders and both hips).
bool parseOpenPoseJson(std::string_view text, int person, PersonKeypoints& out, std::string& error);
// The same from the file at path, read as any small file the program reads.
bool readOpenPoseFile(const std::string& path, int person, PersonKeypoints& out, std::string& error);

// The person's points in a viewport of viewportWidth × viewportHeight pixels, their picture
// fitted to its height and centred (as the reference image is shown).
OpenPoseKeypoints keypointsInViewport(const PersonKeypoints& person, int viewportWidth, int viewportHeight);
// The person's hand points placed in the viewport the same way.
HandPoints handsInViewport(const PersonKeypoints& person, int viewportWidth, int viewportHeight);
