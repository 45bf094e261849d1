#pragma once

#include <string>

struct Session;

// Asks "Save to <pose file>?" (its base name; see poseFilePath) and, on OK, writes the
// current model's pose to that file,
// replacing it only once the new pose is completely written; a failure is shown in an
// "Error" box and leaves the old file as it was.
void savePose(Session& session);
// Asks "Load from <pose file>?" and, on OK, applies that file's pose lines to the current
// model. A missing file changes nothing and says nothing; a file that cannot be read (not a
// regular file, larger than a pose file can be) changes nothing and says why in an "Error" box.
void loadPose(Session& session);
// savePose for another pose file of the current directory, named name, saying in the title
// that it saved; a name that is not a plain file name is refused in an "Error" box before
// anything is asked.
void savePoseAs(Session& session, const std::string& name);
// loadPose from another pose file of the current directory, named name, saying in the title
// that it loaded, or that there is no such file to load (a declined load says nothing);
// refused like savePoseAs.
void loadPoseFrom(Session& session, const std::string& name);
// Why name cannot name a pose file of the current directory (empty, a path separator or
// "..", which could reach outside it), or "" when it can.
std::string poseFileNameProblem(const std::string& name);
