#pragma once

struct Model;
struct ModelGl;

// Draws bone boneIndex of model (gl its cache on the current context) again over the frame's
// model pass, tinted translucent yellow, where its surfaces already lie in the depth buffer:
// the bone a Ctrl press would reach. Expects GL_MODELVIEW with the camera transform; leaves
// every GL state and the matrix as found.
void drawBoneHighlight(const Model& model, const ModelGl& gl, int boneIndex);
