#pragma once

struct Bone;
struct IkChain;
struct InteractionState;

// Three 60-unit lines from the origin along +x (red), +y (green) and +z (blue).
void drawAxes();
// A translucent yellow disc of radius 60 in the xy plane with a 45-degree gap about +x.
void drawRotationDisc();
// The disc's outline in opaque yellow: its rim and the two edges of its gap, one pixel wide,
// so that the bone behind it stays in sight.
void drawRotationRing();
// The axes and the disc at the bone's joint, the disc turned into the plane of the interaction
// state's drag mode (the screen-aligned one as its camera sees it); readable, the disc's
// outline in its place.
void drawBoneMarker(const Bone& bone, const InteractionState& interaction, bool readable);
// Draws the two-bone chain's markers at its middle and root joints (readable: as outlines).
void drawIkChainMarkers(const IkChain& chain, bool readable);
