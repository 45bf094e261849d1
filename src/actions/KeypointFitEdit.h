#pragma once

#include <string>

struct Session;

// Fits the current model to person (counted from 0) of the OpenPose JSON at path, its picture
// fitted to the scene's height and centred, as one undo step "keypoint fit" of the pose and the
// placement; the camera takes the yaw, pitch and distance the fit found (turning about its
// pivot, orbiting off) at the present field of view. The title says how far the worst point
// stayed off; a file that cannot be fitted says why in a box and changes nothing.
void fitKeypointsEdit(Session& session, const std::string& path, int person);
