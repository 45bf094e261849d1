#pragma once

#include <cstdint>
#include <vector>

#include "imagegen/OpenPosePerson.h"

// Which parts of the people a picture shows, as the preprocessors of the same names draw them:
// openpose the body, openpose_hand the body and the hands, openpose_full the face too.
enum class OpenPoseParts { Body, BodyAndHands, Full };

// Draws each of the people, one after another, into a width × height red-green-blue picture
// (top row first) the way the common OpenPose preprocessors for ControlNet draw them, on
// black. The body: each of the 17 limbs between two shown points an ellipse of half-width 4
// along the limb in the limb's colour dimmed to 60 %, and each shown point a filled dot of
// radius 4 in the point's colour on top; a point with confidence 0 and its limbs are not drawn.
// The hands (left, then right): each of the 20 edges between two shown points a line 2 pixels
// thick in its hue of the rainbow (edge i of 20 at hue i / 20), then each shown point a blue dot
// of radius 4. The face: each shown point a white dot of radius 3. A hand's or the face's point
// is shown when it is found and lies at least a pixel in from the image's left and top edges.
void drawOpenPose(const std::vector<OpenPosePerson>& people, OpenPoseParts parts, int width, int height,
                  std::vector<uint8_t>& rgb);
