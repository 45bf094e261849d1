#pragma once

#include <string>
#include <vector>

struct Session;

// The pose files of the library: the .txt files of the poses/ folder beside the archive the
// program was started with, then of the poses/ folder of the current directory (the user's
// own, beside the pose file) when that is another folder, each folder's sorted by name. A
// folder that is missing or cannot be read adds nothing.
std::vector<std::string> poseLibraryFiles(Session& session);
