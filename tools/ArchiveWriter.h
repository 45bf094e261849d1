#pragma once

#include <cstdint>
#include <vector>

#include "tools/ArchiveDescription.h"

// Writes the archive bytes that the model build reads back as the described model.
std::vector<uint8_t> writeArchive(const ArchiveDescription& description);
