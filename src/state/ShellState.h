#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/Quaternion.h"

struct Model;
struct SkinnedMesh;

namespace platform {
struct Window;
}

// The shell's program-wide objects, alive for the whole run.

// The archive's bytes: written once by start-up (read from the file, or built from an
// imported glTF model), read by the scene build.
extern std::vector<uint8_t> archiveBytes;
// What start-up knows of an imported glTF model beyond its archive, applied by the scene
// build; empty for an archive.
struct StartModel {
  std::string name;                      // the model's name, its file's base name; empty: the archive's
  std::vector<Quaternion> orientations;  // each bone's at start-up; empty: the bind pose
  // The model's own triangles, drawn skinned in place of the archive's parts; null: the parts.
  std::shared_ptr<SkinnedMesh> skin;
};
extern StartModel startModel;
// The scene's models: built by the scene build at window creation, posed by the actions and
// the drags, drawn by the frame.
extern std::vector<Model> models;
// The one window: set by start-up once it exists (null in tools and in tests without a
// window), used for titles, message boxes, mouse capture and presenting frames.
extern platform::Window* mainWindow;
// The client area's size in pixels: written by the scene set-up and every size message,
// read by the frame's projections and read-backs.
extern int viewportWidth;
extern int viewportHeight;
