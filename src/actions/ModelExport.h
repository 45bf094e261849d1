#pragma once

#include <string>

struct Model;
struct Session;

// The file Ctrl+E exports to: the pose file's name with .glb in place of .txt (or added, when
// the name does not end in .txt).
std::string exportFilePath(Session& session);
// Exports the current model as posed to exportFilePath as glTF, with its pose keys as an
// animation when it has any. The title then says
// "Exported <base name>"; a failure is shown in an "Error" box and leaves the file as it was.
// The file the character was opened from is never the one replaced.
void exportCurrentModel(Session& session);
