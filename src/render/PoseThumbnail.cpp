#include "render/PoseThumbnail.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "math/Quaternion.h"
#include "model/Model.h"
#include "render/ModelBounds.h"
#include "render/ModelDrawing.h"

namespace {

// The thumbnail's view (degrees): from the character's front turned about the vertical, and a
// little from above, so that a step, a stride and a bent knee show.
constexpr double thumbnailYaw = 35.0;
constexpr double thumbnailPitch = 15.0;

// A scene point as the thumbnail's view turns it: y up and the front toward the eye (the
// model's y runs down and its front faces -z), turned by the yaw about y, then the pitch about x.
Vector3 thumbnailView(double x, double y, double z) {
  const Quaternion turn = Quaternion::axisAngle({1.0, 0.0, 0.0}, thumbnailPitch * degreesToRadians) *
                          Quaternion::axisAngle({0.0, 1.0, 0.0}, thumbnailYaw * degreesToRadians);
  return turn.rotate({x, -y, -z});
}

}  // namespace

uint32_t renderPoseThumbnail(Model& model, const ModelGl& gl, std::span<const Quaternion> pose) {
  std::vector<Quaternion> kept;
  for (size_t b = 0; b < model.bones.size(); ++b) {
    kept.push_back(model.bones[b].orientation);
    if (b < pose.size()) model.bones[b].orientation = pose[b];
  }
  // The posed mesh's bounds in the scene (its skin's too), to fit the square.
  const ModelBounds bounds = drawnBounds(model);
  const Vector3& low = bounds.min;
  const Vector3& high = bounds.max;
  GLuint texture = 0;
  if (!bounds.empty) {
    // The box's corners as the view turns them, to fit the square.
    Vector3 viewLow{1e300, 1e300, 1e300};
    Vector3 viewHigh{-1e300, -1e300, -1e300};
    for (int corner = 0; corner < 8; ++corner) {
      const Vector3 p = thumbnailView((corner & 1) != 0 ? high.x : low.x, (corner & 2) != 0 ? high.y : low.y,
                                      (corner & 4) != 0 ? high.z : low.z);
      viewLow = {std::min(viewLow.x, p.x), std::min(viewLow.y, p.y), std::min(viewLow.z, p.z)};
      viewHigh = {std::max(viewHigh.x, p.x), std::max(viewHigh.y, p.y), std::max(viewHigh.z, p.z)};
    }
    const double half = std::max({viewHigh.x - viewLow.x, viewHigh.y - viewLow.y, 1.0}) * 0.55;
    const Vector3 centre = (viewLow + viewHigh) * 0.5;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(0, 0, poseThumbnailSize, poseThumbnailSize);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, poseThumbnailSize, poseThumbnailSize);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(centre.x - half, centre.x + half, centre.y - half, centre.y + half, -viewHigh.z - 1.0, -viewLow.z + 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRotated(thumbnailPitch, 1.0, 0.0, 0.0);
    glRotated(thumbnailYaw, 0.0, 1.0, 0.0);
    glScaled(1.0, -1.0, -1.0);
    drawModelSolid(model, gl);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, poseThumbnailSize, poseThumbnailSize, 0);
    glPopAttrib();
  }
  for (size_t b = 0; b < kept.size(); ++b) model.bones[b].orientation = kept[b];
  return texture;
}

void deletePoseThumbnail(uint32_t texture) {
  if (texture == 0) return;
  const GLuint name = texture;
  glDeleteTextures(1, &name);
}
