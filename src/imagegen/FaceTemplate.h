#pragma once

#include <array>
#include <optional>

#include "imagegen/OpenPosePerson.h"
#include "posing/BodyKeypoints.h"

// The 70 face points of OpenPose's face order, in the head bone's mesh coordinates (the head
// pointing up its z axis): one mean face fitted to the character's nose, eyes and ears. It is
// centred between the eyes, turned so that its eyes lie across from the right eye to the left
// and its up is the head's, scaled across and up to the eyes' spacing, and in depth to match
// the nose's, eyes' and ears' depths best (least squares). None when the eyes lie at one place
// or one above the other along the head.
std::optional<std::array<Vector3, facePointCount>> fitFaceTemplate(const FacePoints& face);
