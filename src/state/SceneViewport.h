#pragma once

// Where the scene and the posing panel share the client area.

struct Session;

// The area of the client the scene is drawn in, in GL window coordinates (from the bottom left).
struct SceneViewport {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A rectangle in GL window coordinates (from the bottom left), in pixels that may be fractional.
struct ImageRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

// Where an image of that size shows in the scene: as tall as the scene, as wide as its aspect
// makes it (wider or narrower than the scene), centred across it. An empty scene or image gives
// an empty rectangle. The reference image is drawn there, and a keypoint canvas maps there.
ImageRect referenceImageRect(const SceneViewport& scene, double imageWidth, double imageHeight);
// The posing panel's width in pixels at a client area that wide: 250 at 640, in proportion to
// the width otherwise, from 160 to 420, and never more than the width.
int panelWidthFor(int windowWidth);
// The scale of the panel's text and rows at a client area of that size: 1 up to 640 by 480, in
// proportion to the width or the height beyond, whichever grew less (so the text still fits the
// panel's width), at most 1.5.
float panelScaleFor(int windowWidth, int windowHeight);
// The scene's area: the client area left of the panel while the panel is shown, else all of it.
SceneViewport sceneViewport(const Session& session);
