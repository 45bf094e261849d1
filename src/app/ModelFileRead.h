#pragma once

#include <string>

struct Session;

// Reads the model file at path into the archive bytes and the start model, for the scene build
// that follows: an archive as it is, with no start model of its own; a glTF model (.glb or
// .gltf) imported in memory, its own triangles as its skin, named after its file, in its start
// pose, its joints mapped by the lines of the map file at mapPath when that is not empty, and
// the mapping printed on stderr when printReport. False with error saying why, the archive
// bytes and the start model then unchanged.
bool readModelFile(Session& session, const std::string& path, const std::string& mapPath, bool printReport,
                   std::string& error);
