#pragma once

#include "imagegen/OpenPoseKeypoints.h"
#include "imagegen/RenderFiles.h"
#include "imagegen/RenderJob.h"

// Renders the current model as it is posed now, from request's camera at its size, into the
// pictures its outputs need, with the keypoints (face as the head's face points) and the
// bones' names and pick colours for the legend; result's request becomes request.
void renderCurrentView(const RenderRequest& request, const FacePoints& face, RenderResult& result);

// The face points of model found in its rest pose (the bind pose of the archive whose bytes are
// given, which must be the one the model was built from); the model's pose and position are
// as they were afterwards.
FacePoints restFacePoints(Model& model, const std::vector<uint8_t>& archive);
