#pragma once

#include "render/Camera.h"

struct FrameView;

// While the panel is shown the scene has the area left of it: sets its viewport and a
// perspective of its own aspect (pushing the projection) and returns true; false, nothing
// changed, when the scene has the whole client area. endSceneView(view, begun) puts the whole
// client area back.
bool beginSceneView(const FrameView& view);
void endSceneView(const FrameView& view, bool begun);

// The bone of the current model drawn at window pixel (x, y) (GL window coordinates, from the
// bottom left) with the frame's viewport, projection and camera, or -1 for background or no
// current model. Leaves every GL state as it was and presents nothing.
int frameBoneAt(const FrameView& view, int x, int y);
// The modelview, projection and viewport the frame draws its scene with.
CameraMatrices frameSceneMatrices(const FrameView& view);
