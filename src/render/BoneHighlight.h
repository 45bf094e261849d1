#pragma once

#include <vector>

struct InteractionState;
struct Model;
struct ModelGl;

// Draws bone boneIndex of model (gl its cache on the current context) again over the frame's
// model pass, tinted translucent yellow, where its surfaces already lie in the depth buffer:
// the bone a Ctrl press would reach. Expects GL_MODELVIEW with the camera transform; leaves
// every GL state and the matrix as found.
void drawBoneHighlight(const Model& model, const ModelGl& gl, int boneIndex);
// The interaction state's hovered bone of the current model highlighted as drawBoneHighlight
// does (the scene's models' caches in sceneGl); nothing while no bone is hovered.
void drawHoveredBone(const std::vector<ModelGl>& sceneGl, const InteractionState& interaction);
