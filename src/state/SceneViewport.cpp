/*
 * Divides the client area between scene and panel from the window's size and the panel's
 * visibility, and fits an image to the scene's height.
 */
#include "state/SceneViewport.h"

#include <algorithm>
#include <cmath>

#include "state/InteractionState.h"
#include "state/Session.h"

int panelWidthFor(int windowWidth) {
  const int proportional = static_cast<int>(std::lround(windowWidth * (250.0 / 640.0)));
  // At 320 wide the proportion gives 125, raised to 160; at 100 wide the outer min cuts that 160
  // to 100, and a negative width gives 0.
  return std::min(std::clamp(proportional, 160, 420), std::max(windowWidth, 0));
}

float panelScaleFor(int windowWidth, int windowHeight) {
  const float growth = std::min(static_cast<float>(windowWidth) / 640.0f, static_cast<float>(windowHeight) / 480.0f);
  return std::clamp(growth, 1.0f, 1.5f);
}

SceneViewport sceneViewport(const Session& session) {
  const int panel = session.interaction.panelVisible ? panelWidthFor(session.viewportWidth) : 0;
  return {0, 0, std::max(session.viewportWidth - panel, 0), session.viewportHeight};
}

ImageRect referenceImageRect(const SceneViewport& scene, double imageWidth, double imageHeight) {
  // The negated comparisons also turn away a NaN size, and they come before the division by
  // imageHeight.
  if (scene.width <= 0 || scene.height <= 0 || !(imageWidth > 0.0) || !(imageHeight > 0.0)) return {};
  const float height = static_cast<float>(scene.height);
  const float width = static_cast<float>(imageWidth * scene.height / imageHeight);
  // A 400 by 200 image in a 300 by 300 scene at x 0 becomes 600 wide and starts at x -150.
  return {static_cast<float>(scene.x) + (static_cast<float>(scene.width) - width) * 0.5f, static_cast<float>(scene.y),
          width, height};
}
