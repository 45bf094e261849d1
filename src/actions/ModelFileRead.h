#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct StartModel;

// Whether path names a glTF model (ends in .glb or .gltf, letter case ignored).
bool isGltfPath(const std::string& path);

// Reads the model file at path into archive bytes and a start model, for the scene build that
// follows: an archive as it is, with no start model of its own; a glTF model (.glb or .gltf)
// imported in memory, its own triangles as its skin, named after its file, in its start pose,
// its joints mapped by the lines of the map file at mapPath when that is not empty, and the
// mapping printed on stderr when printReport. False with error saying why, bytes and start
// then unchanged.
bool readModelFile(const std::string& path, const std::string& mapPath, bool printReport, std::vector<uint8_t>& bytes,
                   StartModel& start, std::string& error);
