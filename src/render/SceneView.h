#pragma once

// Mirrors y and z (a half turn about x): model +y points down the screen and model +z away
// from the viewer; column-major, as glMultMatrixf takes it.
extern const float sceneAxisFlip[16];

// Loads the camera transform of the interaction state onto the modelview matrix: in orbit mode
// the camera about the orbit centre at cameraDistance from it.
void applyCameraTransform();
// The colour, alpha test, blend function and texture environment a frame's passes start from.
void setSharedPassState();
// Clears the colour buffer to the frame's grey, and the depth and stencil buffers.
void clearBackground();
// Draws the scene as a frame shows it, without presenting: the background, then the shadow and
// model passes under the modelview the caller loaded; no marker, axes, overlay or panel.
void drawSceneUnderCamera();
