#include "state/SceneViewport.h"

#include <algorithm>
#include <cmath>

#include "state/InteractionState.h"
#include "state/Session.h"

int panelWidthFor(int windowWidth) {
  const int proportional = static_cast<int>(std::lround(windowWidth * (250.0 / 640.0)));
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
