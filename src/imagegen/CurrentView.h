#pragma once

#include <vector>

#include "imagegen/OpenPoseKeypoints.h"
#include "imagegen/RenderFiles.h"
#include "imagegen/RenderJob.h"

struct InteractionState;
struct Model;
struct ModelGl;

// Renders the models (with their caches in sceneGl) as they are posed now, in the interaction
// state's modes, from request's camera at its size, into the pictures its outputs need, with
// the people's keypoints and their bones' names and pick colours for the legend; result's
// request becomes request. The people are the current model (face points faces[0]), or, for a
// request with models, every model of the scene in its order (faces index for index), their
// bones numbered one after another and named with the model's index in front ("1:head").
void renderCurrentView(const std::vector<Model>& models, const std::vector<ModelGl>& sceneGl,
                       const InteractionState& interaction, const RenderRequest& request,
                       const std::vector<FacePoints>& faces, RenderResult& result);

// The face points of model found in its rest pose (the bind pose of the archive whose bytes are
// given, which must be the one the model was built from); the model's pose and position are
// as they were afterwards.
FacePoints restFacePoints(Model& model, const std::vector<uint8_t>& archive);
