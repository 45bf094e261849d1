#pragma once

struct Bone;

// Three 60-unit lines from the origin along +x (red), +y (green) and +z (blue).
void drawAxes();
// A translucent yellow disc of radius 60 in the xy plane with a 45-degree gap about +x.
void drawRotationDisc();
// The axes and the disc at the bone's joint, the disc turned into the plane of the drag mode.
void drawBoneMarker(const Bone& bone);
// Draws the two-bone chain's markers at its middle and root joints.
void drawIkChainMarkers();
