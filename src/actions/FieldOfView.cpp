#include "actions/FieldOfView.h"

#include <algorithm>
#include <cmath>

#include "render/Camera.h"
#include "state/InteractionState.h"
#include "state/ShellState.h"

void setFieldOfView(double degrees) {
  if (!std::isfinite(degrees)) return;
  interaction.fieldOfView = std::clamp(degrees, narrowestFieldOfView, widestFieldOfView);
  loadProjection(viewportWidth, viewportHeight, interaction.fieldOfView);
}
