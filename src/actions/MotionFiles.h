#pragma once

#include <string>

#include "model/SafeFileRead.h"

struct Session;

// Ctrl+S: asks "Save motion to <motion file>?" and writes the keys as BVH (the motion file is
// the pose file's name with .bvh; see poseFileSibling), replacing the file only once it is
// written whole; the title says it was saved, a failure says why in an "Error" box.
void saveMotion(Session& session);
// Ctrl+O: asks "Load motion from <motion file>?" and replaces the keys with the file's, as
// one undo step, saying so in the title; a missing file changes nothing and the title says
// there was none, a refused one says why in an "Error" box.
void loadMotion(Session& session);
// Replaces the current model's keys with the BVH file's (retargeted as needed; --map of the
// command line applies) as one undo step and shows the pose at the current time. Unless
// Read, nothing changed and error says why.
FileReadResult loadMotionFile(Session& session, const std::string& path, std::string& error);
