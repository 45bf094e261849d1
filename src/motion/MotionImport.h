#pragma once

#include <span>
#include <string>
#include <vector>

#include "gltf/JointMapping.h"
#include "model/SafeFileRead.h"
#include "motion/BvhCapture.h"
#include "motion/PoseKeys.h"

struct Model;

// Whether the capture is of the model's own skeleton, as the program writes it: its joints
// (end sites aside) are the model's bones, named and linked as they are.
bool isOwnSkeleton(const BvhCapture& capture, const Model& model);

// Keys for the model from a capture, one a frame at its time. A capture of the model's own
// skeleton gives each bone its turns as they are (the root's from the file's axes into the
// model's) and keeps only the frames that interpolating their neighbours would not give back
// (within 2e-6), so a file the program wrote reads back as the keys it was written from;
// any other capture is retargeted (see retargetCapture). False with error saying why, keys
// untouched.
bool captureKeys(const BvhCapture& capture, const Model& model, std::span<const Quaternion> rest,
                 const std::vector<MapLine>& map, PoseKeys& keys, std::string& error);

// Reads the BVH file at path (see readBvhFile) and makes its keys for the model (see
// captureKeys). Unless Read, keys are untouched and error names the file and says why.
FileReadResult readMotionFile(const std::string& path, const Model& model, std::span<const Quaternion> rest,
                              const std::vector<MapLine>& map, PoseKeys& keys, std::string& error);
