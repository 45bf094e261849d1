#pragma once

#include <optional>
#include <string>

#include "render/Supersampled.h"

struct FrameView;
struct StatusOverlay;

// Draws a frame's scene into the buffer drawn into, without presenting it: the background
// and, with a current model, the camera, the shadow and model passes, the bone under a held
// Ctrl highlighted, the floor grid, the selection marker, the world axes and the overlay, whose status lines overlay records; a
// supersampled frame draws its average instead and sets timingTitle to its read and write
// times. Returns false when a supersampled frame gave way (see renderSupersampled). The
// posing panel is the caller's to draw over it.
bool drawFrameScene(const FrameView& view, StatusOverlay& overlay, GiveWayCheck giveWay,
                    std::optional<std::string>& timingTitle);
