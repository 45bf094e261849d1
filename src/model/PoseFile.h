#pragma once

#include <string>

#include "model/SafeFileRead.h"

struct Model;

// Reads the pose file at path (see readRegularFile; at most poseFileLimit bytes) and applies
// every usable line to the model's bone it names. Unless Read, the model is untouched and
// error says why.
FileReadResult readPoseFile(Model& model, const std::string& path, std::string& error);
