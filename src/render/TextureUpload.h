#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/ModelArchive.h"

// Uploads one texture per palette of a checked texture section into new GL texture objects
// whose names replace those in textures (needs a current context). Returns "" or, when GL
// reports an error after the uploads, a line saying so (the textures are kept).
std::string uploadTextures(std::vector<uint32_t>& textures, const ArchiveSection& section);
// Deletes the GL texture objects uploadTextures made (on the context it made them on) and
// empties textures.
void releaseTextures(std::vector<uint32_t>& textures);
