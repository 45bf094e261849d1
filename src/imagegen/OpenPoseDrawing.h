#pragma once

#include <cstdint>
#include <vector>

#include "imagegen/OpenPoseKeypoints.h"

// Draws the skeleton of each of the people, one after another, into a width × height
// red-green-blue picture (top row first) the way the common OpenPose preprocessors for
// ControlNet draw bodies: on black, each of the 17 limbs between two shown points an ellipse
// of half-width 4 along the limb in the limb's colour, the limbs then dimmed to 60 %, and each
// shown point a filled dot of radius 4 in the point's colour on top. A point with confidence 0
// and its limbs are not drawn.
void drawOpenPose(const std::vector<OpenPoseKeypoints>& people, int width, int height, std::vector<uint8_t>& rgb);
