#pragma once

#include "archive/ArchiveDescription.h"

// The sample character every user first sees: 32 bones standing on the plane y = 0,
// facing the camera, with coloured, translucent and textured parts and four palettes.
ArchiveDescription sampleCharacter();
