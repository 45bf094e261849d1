#include "render/PoseThumbnail.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "model/Model.h"
#include "render/ModelBounds.h"
#include "render/ModelDrawing.h"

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
    const double half = std::max({high.x - low.x, high.y - low.y, 1.0}) * 0.55;
    const double depth = std::max(high.z - low.z, 1.0) + 1.0;
    const Vector3 centre = (low + high) * 0.5;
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
    // From the front: the model's y runs down and its front faces -z, so the view turns half
    // a turn about x.
    glOrtho(centre.x - half, centre.x + half, -centre.y - half, -centre.y + half, centre.z - depth, centre.z + depth);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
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
