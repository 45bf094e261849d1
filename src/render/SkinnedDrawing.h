#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "math/Vector3.h"
#include "render/BoneContent.h"

struct Model;
struct ModelGl;
struct SkinnedMesh;

// Poses model's skinned mesh for its bones' present pose (linear blend of each vertex's bones'
// turns since the rest pose), unless it is posed for that pose already; nothing without a skin.
void poseSkinnedMesh(const Model& model);

// The file's own normal of the skinned mesh's vertex as the mesh is posed now (poseSkinnedMesh
// has posed it), in the model's frame, not of unit length; zero when the mesh has no normals.
Vector3 posedSkinNormal(const SkinnedMesh& skin, uint32_t vertex);

// Draws content of model's skinned mesh, posed, with gl's skin textures, in the model's frame (the caller has applied
// the model's position), with the looks the bones' walk gives the same content of mesh parts:
// Untextured opaque then blended translucent triangles, Textured cut-outs with their state,
// Wireframe white outlines (the bone lines are the walk's), Geometry and Surfaces bare, CutOuts
// with their textures bound. When boneColor is given it is called with each run's bone (the
// one its triangles are weighted to most) before the run is drawn. Nothing without a skin.
void drawSkinnedContent(const Model& model, const ModelGl& gl, BoneContent content,
                        const std::function<void(int bone)>& boneColor = {});

// Appends the eight scene-space corners of the bounding box of model's posed skinned mesh;
// nothing without a skin.
void addSkinnedCorners(const Model& model, std::vector<Vector3>& corners);
