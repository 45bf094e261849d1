#pragma once

#include "state/SceneViewport.h"

struct ReferenceImage;

// Whether the reference image is drawn: one is loaded, whole, and shown.
bool referenceImageShown(const ReferenceImage& reference);
// Draws the reference image, when one is loaded and shown, over the background of the scene's
// area (see referenceImageRect) in a client area width by height, blended by its opacity,
// writing no depth; the GL state is left as it was.
void drawReferenceImage(const ReferenceImage& reference, const SceneViewport& scene, int width, int height);
