#pragma once

#include <string>

#include "model/Model.h"
#include "model/PoseFile.h"

// How a pose of this model is saved: with its bones' rest orientations when it is a human
// character that rests otherwise than the sample; the sample's pose files, and those of any
// other skeleton, stay the bone lines alone.
RestLines restLinesFor(const Model& model);

// With the model's orientations just read from a pose file whose rest lines are fileRest,
// carries them from the file's rest onto the model's own, segment by segment in the world (see
// transferTurns): the spine, neck, limbs and every bone beyond a human character's 32 (fingers)
// point where the file's point, so the model keeps its own bone lengths and proportions. A bone
// the file gives no rest is taken as resting as the model's does. A file whose every rest is
// the model's, to within the six decimals of a pose file, leaves the model exactly as it is.
void carryAcrossRests(Model& model, const PoseFileRest& fileRest);

// Reads the pose file at path onto the model as readPoseFile does, then carries it across rests
// as carryAcrossRests does when the file gives the bones' rests.
FileReadResult readPoseAcrossRests(Model& model, const std::string& path, std::string& error, bool* placed = nullptr);
