#pragma once

#include <string>
#include <vector>

#include "math/Quaternion.h"
#include "model/Model.h"

struct Session;

// The pose files of the library: the .txt files of the poses/ folder beside the archive the
// program was started with, then of the poses/ folder of the current directory (the user's
// own, beside the pose file) when that is another folder, each folder's sorted by name. Only
// the names are taken; no file is opened. A folder that is missing or cannot be read adds
// nothing.
std::vector<std::string> poseLibraryFiles(Session& session);

// What a library file gives a model: its lines applied to the model's pose as it is now.
struct LibraryFilePose {
  bool read = false;                     // the file could be read
  bool posesABone = false;               // a line of it gives a bone of the model an orientation
  std::vector<Quaternion> orientations;  // one per bone; the model's own where no line applies
};
// Reads the pose file at path for model, which it leaves as it was; a starter pose is carried
// onto the model's rest as carryReadPose carries it.
LibraryFilePose libraryFilePose(const Session& session, Model& model, const std::string& path);
// A file that cannot be read or poses no bone gives the model nothing.
inline bool usable(const LibraryFilePose& pose) { return pose.read && pose.posesABone; }

// With the model's orientations just read from the pose file at path, whose rest lines are
// fileRest, carries them onto the model's own rest: from the file's rest when it gives one (see
// carryAcrossRests), else, for a starter pose (a file of the starter poses' folder, made on the
// sample), from the sample's rest (see carryFromTheSampleRest). Any other file, and any model
// resting as the file's rest, leaves the model as it is.
void carryReadPose(const Session& session, const std::string& path, const PoseFileRest& fileRest, Model& model);
