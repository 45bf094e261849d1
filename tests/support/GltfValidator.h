#pragma once

#include <string>
#include <vector>

// Runs the Khronos glTF validator (the node and the gltf-validator package the build found)
// on the files. Returns true when it ran and found no error and no
// warning in any of them; report holds its output, or why it could not run.
bool validateGltfFiles(const std::vector<std::string>& files, std::string& report);
