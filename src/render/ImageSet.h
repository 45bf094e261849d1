#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/ImagePasses.h"

struct InteractionState;
struct Model;
struct ModelGl;

// Where a rendered view looks from.
struct ImageCamera {
  double yaw = 0.0;             // degrees, as the right drag turns the camera
  double pitch = 0.0;           // degrees
  double distance = 500.0;      // the program's camera distance; orbiting: the eye's distance from the centre
  bool distanceGiven = false;   // orbiting without a distance frames the model instead
  bool orbitCharacter = false;  // turn about the model's bounding-box centre instead of the program's pivot
  double fieldOfView = 45.0;    // degrees, vertical
};

// Which pictures a view is rendered into.
struct ImagePasses {
  bool color = false;
  bool normalAndDepth = false;
  bool segmentation = false;
  // The segmentation numbers every model's bones, one model after another in the scene's
  // order, and an orbiting camera frames all the models; else only the current model's.
  bool everyModel = false;
};

// The pictures of one view, top row first, with the transforms they were drawn with.
struct RenderedImages {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> color;         // red, green, blue: the frame without marker, axes or text
  std::vector<uint8_t> normal;        // red, green, blue: camera-space normals, background 0
  std::vector<float> eyeDepth;        // distance from the eye plane, 0 for background
  std::vector<uint8_t> segmentation;  // red, green, blue: each bone's pick colour, background 0
  CameraMatrices camera;
};

// Renders the models (with their caches in sceneGl), as they are posed now, from camera into a width × height view of the
// open window (which must be at least that large), into the pictures passes asks for, with the
// frame's own drawing in the interaction state's modes; the segmentation numbers the bones of
// its current model, which an orbiting camera frames (of every model, see everyModel). The
// window's viewport, projection and modelview are as they were afterwards; nothing is presented.
void renderImageSet(const std::vector<Model>& models, const std::vector<ModelGl>& sceneGl,
                    const InteractionState& interaction, const ImageCamera& camera, int width, int height,
                    const ImagePasses& passes, RenderedImages& images);
