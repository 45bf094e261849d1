#pragma once

#include "render/BoneContent.h"

struct Bone;
struct Model;
struct ModelGl;

// Drawing of the whole model at its position with gl, its cache on the current context: solid
// (the colour-only parts, then the cut-outs pulled one depth unit forward), wireframe, and bare
// geometry.
void drawModelSolid(const Model& model, const ModelGl& gl);
void drawModelWireframe(const Model& model, const ModelGl& gl);
void drawModelGeometry(const Model& model, const ModelGl& gl);

// Draws content of root (one of model's bones) and all its descendants in the current frame.
void drawBoneTree(const Model& model, const ModelGl& gl, const Bone& root, BoneContent content);
