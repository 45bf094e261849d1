#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct InteractionState;
struct Model;
struct ModelGl;
struct ReferenceImage;
struct SceneViewport;

// Ticks of the cycle counter per reported millisecond.
inline constexpr int64_t cyclesPerMillisecond = 733000;
// Edge length in pixels of the square texture the averaged image is drawn through.
inline constexpr int tileSize = 256;

// The texture object of the tiles: 0 until the first supersampled render creates it. It is
// the GL context's, made once and kept for every later render on it, not program state.
extern uint32_t tileTexture;

// One tile of the averaged image: its place in the window and where its first pixel lies
// in the image buffer.
struct ImageTile {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  size_t byteOffset = 0;

  bool operator==(const ImageTile&) const = default;
};

// The row width in pixels of a read-back image of the given width: rounded up to even.
int paddedRowWidth(int width);
// The tiles covering a width × height image, bottom row first, left to right within a row.
std::vector<ImageTile> imageTiles(int width, int height);
// The window title reporting the read and write tick counts in milliseconds.
std::string timingTitle(int64_t readTicks, int64_t writeTicks);

// Asked between two samples of a supersampled render whether to give the render up (for
// input that waits); an empty one never gives up.
using GiveWayCheck = std::function<bool()>;

// Renders the models' shadow and model passes (with their caches in sceneGl, in the
// interaction state's modes), over the reference image when one is given, 64 times with
// sub-pixel jitter into the scene's area (the window left of the panel while it is shown), with
// the GL viewport and projection set to that area, averages the read-back images and draws the average over the area. Returns the window title that reports the read and write times,
// or nothing when giveWay said so after a sample: the rest is then left undone, nothing is
// drawn over the window, and the matrices and GL state are left as a whole render leaves them.
std::optional<std::string> renderSupersampled(const std::vector<Model>& models, const std::vector<ModelGl>& sceneGl,
                                              const InteractionState& interaction, const SceneViewport& scene,
                                              GiveWayCheck giveWay = nullptr,
                                              const ReferenceImage* reference = nullptr);
// The processor's time-stamp counter, read after a serialising CPUID.
uint64_t readCycleCounter();
