#pragma once

#include <cstdint>
#include <span>

#include "math/Quaternion.h"

struct Model;
struct ModelGl;

// The side in pixels of a pose thumbnail (a power of two, as OpenGL 1.x textures are).
inline constexpr int poseThumbnailSize = 64;

// Draws model solid with its cache gl in pose (one orientation per bone), seen in three-quarter
// view (from its front turned 35 degrees about the vertical, and 15 degrees from above) and
// filling the square, into the lower left poseThumbnailSize pixels of the buffer drawn into, and copies
// them into a new texture. The model's pose and every GL state it touches (viewport, scissor,
// matrices, clear colour, enables, bound texture) are as they were afterwards. Returns the
// texture, 0 when GL made none.
uint32_t renderPoseThumbnail(Model& model, const ModelGl& gl, std::span<const Quaternion> pose);
// Deletes a texture renderPoseThumbnail made; 0 is ignored.
void deletePoseThumbnail(uint32_t texture);
