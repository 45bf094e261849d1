#pragma once

#include <string>

#include "model/Model.h"
#include "model/SafeFileRead.h"

// Reads the pose file at path (see readRegularFile; at most poseFileLimit bytes) and applies
// every usable line to the model's bone it names, and its placement line, if any, to the
// model's position (see Model::readPose); when Read and placed is not null, *placed says
// whether the file placed the model, and when rest is not null it holds the file's rest lines
// (see Model::readPose). Unless Read, the model is untouched and error says why.
FileReadResult readPoseFile(Model& model, const std::string& path, std::string& error, bool* placed = nullptr,
                            PoseFileRest* rest = nullptr);

// Whether a saved pose carries the bones' rest orientations after its pose lines.
enum class RestLines { Omitted, Written };

// Writes the model's pose to path as a file written whole (os::writeFileWhole): path is
// replaced only once the new pose is completely on the disk. On failure returns false with
// the system's reason in error; path keeps its old contents and no temporary file is left.
bool savePoseFile(const Model& model, const std::string& path, std::string& error,
                  RestLines restLines = RestLines::Omitted);
