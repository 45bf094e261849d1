#pragma once

#include "imagegen/OpenPoseKeypoints.h"
#include "imagegen/RenderFiles.h"
#include "imagegen/RenderJob.h"

struct InteractionState;
struct Model;
struct ModelGl;

// Renders the models (with their caches in sceneGl) as they are posed now, in the interaction state's modes, from request's
// camera at its size, into the pictures its outputs need, with the keypoints of the current
// model (face as the head's face points) and its bones' names and pick colours for the
// legend; result's request becomes request.
void renderCurrentView(const std::vector<Model>& models, const std::vector<ModelGl>& sceneGl,
                       const InteractionState& interaction, const RenderRequest& request, const FacePoints& face,
                       RenderResult& result);

// The face points of model found in its rest pose (the bind pose of the archive whose bytes are
// given, which must be the one the model was built from); the model's pose and position are
// as they were afterwards.
FacePoints restFacePoints(Model& model, const std::vector<uint8_t>& archive);
