#pragma once

#include <string>
#include <vector>

struct Model;
struct Session;

// The pose files of the library: the .txt files of the poses/ folder beside the archive the
// program was started with, then of the poses/ folder of the current directory (the user's
// own, beside the pose file) when that is another folder, each folder's sorted by name. A
// folder that is missing or cannot be read adds nothing.
std::vector<std::string> poseLibraryFiles(Session& session);
// A starter pose (a file of the starter poses' folder) was made on the sample: with the model's
// orientations just read from the file at path, carries them from the sample's rest onto the
// model's own (see carryFromTheSampleRest). Any other file, and any model resting as the sample
// does, leaves the model as it is.
void carryStarterPose(const Session& session, const std::string& path, Model& model);
