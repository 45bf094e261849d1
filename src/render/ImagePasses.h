#pragma once

#include <cstdint>
#include <vector>

#include "math/Matrix4.h"
#include "render/Camera.h"

struct Model;
struct ModelGl;

// Reads the buffer drawn into, a viewport of width × height at (0, 0), as red-green-blue bytes,
// top row first.
void readColorRgb(int width, int height, std::vector<uint8_t>& rgb);

// Draws every model of scene solid (caches: their GL caches, index for index), each corner in the
// colour of its smooth camera-space normal n (x right, y up, z towards the viewer) as the
// normal-map models read it, ((1 - n.x) / 2, (1 + n.y) / 2, (1 + n.z) / 2): a surface facing
// left red, facing up green, facing the viewer blue. The normals are a skinned mesh's own, else
// the faces' averaged where a bone's part (or a skinned mesh) meets itself at a corner, turned
// to the side the viewer sees (the surfaces are double-sided); on a cleared black
// background and a cleared depth buffer; cut-outs only where their texel is not transparent,
// pulled one depth unit forward as the solid pass draws them. The depth range is narrowed to
// the models' own (within the projection's near and far planes, so the same pixels are drawn),
// which gives their depth the buffer's full precision. Expects GL_MODELVIEW with the frame's
// camera and a perspective projection; restores every GL state it changes, presents nothing,
// and returns the projection it drew with, for readEyeDepth.
Matrix4 drawNormalPass(const std::vector<Model>& scene, const std::vector<ModelGl>& caches);

// Reads the depth buffer of the viewport of width × height at (0, 0) as each pixel's distance
// from the eye along the view axis (eye-space -z, by projection, which must be the perspective
// it was drawn with), top row first; 0 where nothing was drawn.
void readEyeDepth(int width, int height, const Matrix4& projection, std::vector<float>& depth);

// Turns a read-back of width × height pixels of four bytes, bottom row first, into
// red-green-blue bytes, top row first.
void bottomUpRgbaToRgb(const std::vector<uint8_t>& bottomUpRgba, int width, int height, std::vector<uint8_t>& rgb);
