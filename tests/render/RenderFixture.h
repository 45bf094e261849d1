#pragma once

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "model/Model.h"
#include "state/ModelGl.h"

// The scene build of bytes with its textures uploaded into caches, as the window's scene set-up
// does it; false with error saying why when the archive is refused or the upload fails.
bool buildSceneModelWithTextures(std::vector<Model>& models, std::vector<ModelGl>& caches,
                                 const std::vector<uint8_t>& bytes, std::string& error);

// A colour read back from the framebuffer or expected there, 0 .. 255 per channel.
struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
};

inline constexpr Rgb backgroundGrey{128, 128, 128};  // the frame's clear colour 0.5

// One bone of a hand-built model: parent index (-1 for the root), length, orientation, scale
// and its mesh part.
struct FixtureBone {
  int parent = -1;
  double length = 0.0;
  Quaternion orientation = identity;
  double scale = 1.0;
  std::vector<MeshVertex> vertices;
  std::vector<Primitive> primitives;
};

// A '0', '2' or '8' record (or any other code) with its corners at the given vertex indices
// and the given corner colours.
Primitive coloredPrimitive(int code, std::initializer_list<int> vertexIndices, std::initializer_list<Rgb> colors);
// An 'x' record with its corners at the given vertex indices and texel coordinates.
Primitive texturedTriangle(int texturePage, std::array<int, 3> vertexIndices, std::array<std::array<int, 2>, 3> texels);
// A vertex at integer model coordinates.
MeshVertex vertexAt(int x, int y, int z);

// The cache of model (one of the session's models) in its sceneGl, which grows to as many
// caches as there are models when it holds none for it yet.
ModelGl& glOf(const Model& model);

// Makes the session's models one model named name built from the bones (sized once, then
// linked in index order), makes it the current model and its bone 0 the selected bone.
Model& makeSceneModel(const std::vector<FixtureBone>& bones, const std::string& name = "Fixture");

// A 2D RGBA texture with nearest filtering, rows bottom first; returns its name.
GLuint makeTexture(int width, int height, const std::vector<uint8_t>& rgba);

// The state the program's start-up and the frame give every pass: depth test with GL_LESS,
// smooth shading, the frame's alpha function, blend function and texture environment, and
// everything else the passes switch (blend, fog, textures, clip plane, polygon modes) off,
// pixel store and texture binding at their defaults; buffers cleared to the frame's grey.
void resetGlState(int width = 640, int height = 480);
// Projection and modelview in which integer coordinates are pixel centres of the viewport
// (x to the right, y up, z towards the viewer, depth range -1000 to 1000).
void usePixelOrtho(int width = 640, int height = 480);
// The frame's perspective (45 degrees, near 0.5, far 200) and its camera transform.
void useFrameCamera(int width = 640, int height = 480);

// Where a point under the current matrices lands in window coordinates (x, y, depth).
Vector3 windowPosition(const Vector3& point);
// The pixel at window coordinates (x, y).
Rgb pixelAt(int x, int y);
// The pixel at the window position of point under the current matrices.
Rgb pixelAtPoint(const Vector3& point);
// Of the pixels within radius of (x, y), the one whose colour differs most from the grey.
Rgb strongestAround(int x, int y, int radius);
// Every channel within tolerance of the expected one.
::testing::AssertionResult colorNear(const Rgb& actual, const Rgb& expected, int tolerance = 3);
// The depth buffer value at (x, y).
float depthAt(int x, int y);

// Each test starts with the offscreen context, the start state, no models and the GL state of
// resetGlState, and leaves the same GL state, no models and the start state behind.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};
