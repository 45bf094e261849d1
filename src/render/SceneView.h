#pragma once

#include <vector>

struct InteractionState;
struct Model;
struct ModelGl;

// Mirrors y and z (a half turn about x): model +y points down the screen and model +z away
// from the viewer; column-major, as glMultMatrixf takes it.
extern const float sceneAxisFlip[16];

// The colour, alpha test, blend function and texture environment a frame's passes start from.
void setSharedPassState();
// Clears the colour buffer to the frame's grey, and the depth and stencil buffers.
void clearBackground();
// Draws the scene as a frame shows it, without presenting: the background, then the shadow and
// model passes of the models (with their caches in sceneGl) under the modelview the caller
// loaded, in the modes of the interaction state; no marker, axes, overlay or panel.
void drawSceneUnderCamera(const std::vector<Model>& models, const std::vector<ModelGl>& sceneGl,
                          const InteractionState& interaction);
