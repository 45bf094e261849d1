/*
 * Stores the clamped field of view in the session, then loads the projection from that stored
 * value so the two agree.
 */
#include "actions/FieldOfView.h"

#include <algorithm>
#include <cmath>

#include "render/Camera.h"
#include "state/InteractionState.h"
#include "state/Session.h"

void setFieldOfView(Session& session, double degrees) {
  // NaN compares false with both bounds, so clamping would not stop it.
  if (!std::isfinite(degrees)) return;
  session.interaction.fieldOfView = std::clamp(degrees, narrowestFieldOfView, widestFieldOfView);
  loadProjection(session.viewportWidth, session.viewportHeight, session.interaction.fieldOfView);
}
