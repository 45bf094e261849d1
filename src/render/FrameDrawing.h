#pragma once

#include <optional>
#include <string>

#include "render/Camera.h"
#include "render/PresentedFrame.h"
#include "render/Supersampled.h"

struct FrameView;
struct StatusOverlay;

// Draws a frame's scene into the buffer drawn into, without presenting it: the background
// and, with a current model, the camera, the shadow and model passes, the floor grid, the
// selection marker, the world axes and the overlay, whose status lines overlay records; a
// supersampled frame draws its average instead and sets timingTitle to its read and write
// times. Returns false when a supersampled frame gave way (see renderSupersampled). The
// posing panel is the caller's to draw over it.
bool drawFrameScene(const FrameView& view, StatusOverlay& overlay, GiveWayCheck giveWay,
                    std::optional<std::string>& timingTitle);

// The bone of the current model drawn at window pixel (x, y) (GL window coordinates, from the
// bottom left) with the frame's viewport, projection and camera, or -1 for background or no
// current model. Leaves every GL state as it was and presents nothing.
int frameBoneAt(const FrameView& view, int x, int y);
// The modelview, projection and viewport the frame draws its scene with.
CameraMatrices frameSceneMatrices(const FrameView& view);

// Whether the window draws into a back buffer it presents (rather than one it shows at once).
bool drawsIntoBackBuffer();
// Reads a width × height frame from the buffer drawn into (the back buffer of a double-buffered
// window, else the one shown) into frame, top row first and opaque.
void readDrawnFrame(int width, int height, PresentedFrame& frame);
