/*
 * Keeps one reference image in the session, with its path, shown flag and opacity. Loading
 * replaces path and pixels together, so an empty path stands for no image; the edit form adds the
 * error box to the plain load.
 */
#include "actions/ReferenceImage.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "actions/Messages.h"
#include "model/ImageFileRead.h"
#include "state/ProgramFiles.h"
#include "state/Session.h"

bool loadReferenceImage(Session& session, const std::string& path, std::string& error) {
  RgbaImage image;
  // Decoded into a local image first, so a failure leaves the image in use untouched.
  if (readImageFile(path, image, error) != FileReadResult::Read) return false;
  ReferenceImage& reference = session.reference;
  reference.path = path;
  reference.image = std::move(image);
  reference.shown = true;
  showTitle(session, "Reference " + baseName(path) + " (" + std::to_string(reference.image.width) + " by " +
                         std::to_string(reference.image.height) + ")");
  return true;
}

bool loadReferenceImageEdit(Session& session, const std::string& path) {
  std::string error;
  if (loadReferenceImage(session, path, error)) return true;
  showError(session, error);
  return false;
}

void toggleReferenceShown(Session& session) {
  ReferenceImage& reference = session.reference;
  if (reference.path.empty()) {
    showTitle(session, "No reference image loaded");
    return;
  }
  reference.shown = !reference.shown;
  showTitle(session,
            std::string(reference.shown ? "Reference shown: " : "Reference hidden: ") + baseName(reference.path));
}

void setReferenceOpacity(Session& session, float opacity) {
  // NaN compares false with both bounds, so the clamp would let it through.
  if (std::isnan(opacity)) return;
  session.reference.opacity = std::clamp(opacity, 0.0f, 1.0f);
}
