#pragma once

#include "archive/ArchiveDescription.h"

// The sample character every user first sees: 32 bones standing on the plane y = 0,
// facing the camera, with coloured, translucent and textured parts and four palettes.
ArchiveDescription sampleCharacter();
// The same character with five-fingered hands: the 32 bones, then three bones a finger from
// the thumb to the little finger, the left hand's (bones 32 .. 46) before the right's
// (47 .. 61), each named by its finger role ("l_thumb1" .. "r_pinky3"), set on the hand where
// its knuckle is and turned as a relaxed hand hangs. The hands' own parts become palms.
ArchiveDescription sampleCharacterWithHands();
