#pragma once

#include <string>

struct Model;

// The file beside model's pose file named as it is with extension (".glb") in place of .txt
// (or added, when the name does not end in .txt).
std::string poseFileSibling(const Model& model, const std::string& extension);
// The file Ctrl+E exports model to: its pose file's name with .glb in place of .txt (or
// added, when the name does not end in .txt).
std::string exportFilePath(const Model& model);
// Exports the current model as posed to exportFilePath as glTF, with its pose keys as an
// animation when it has any. The title then says
// "Exported <base name>"; a failure is shown in an "Error" box and leaves the file as it was.
// The file the character was opened from is never the one replaced.
void exportCurrentModel();
