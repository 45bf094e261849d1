#pragma once

struct Bone;
struct Model;

// Turns the bone back to its rest orientation; nothing else changes.
void restoreRestOrientation(Bone& bone);
// Turns every bone of the model back to its rest orientation and puts the model back at the
// origin, where every model starts.
void restoreRestPose(Model& model);
