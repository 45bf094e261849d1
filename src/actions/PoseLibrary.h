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
// Reads the pose file at path for model, which it leaves as it was; a file with rest lines is
// carried from its rest onto the model's (see carryAcrossRests).
LibraryFilePose libraryFilePose(Model& model, const std::string& path);
// A file that cannot be read or poses no bone gives the model nothing.
inline bool usable(const LibraryFilePose& pose) { return pose.read && pose.posesABone; }
