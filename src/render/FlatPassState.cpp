/*
 * Puts the context into one known state for passes whose colours must reach the buffer unaltered.
 * The texture environment is set last although texturing is switched off here, so a pass can
 * enable GL_TEXTURE_2D afterwards and get the alpha-only behaviour at once.
 */
#include "render/FlatPassState.h"

#include <GL/gl.h>

#include <initializer_list>

void useTextureAlphaOnly() {
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
  glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
  glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1.0f);
}

void setFlatPassState() {
  GLint clipPlanes = 0;
  glGetIntegerv(GL_MAX_CLIP_PLANES, &clipPlanes);
  // The number of planes depends on the implementation, so it is queried; their enums run
  // consecutively from GL_CLIP_PLANE0.
  for (GLint plane = 0; plane < clipPlanes; ++plane) glDisable(static_cast<GLenum>(GL_CLIP_PLANE0 + plane));
  for (GLenum capability : {GL_BLEND, GL_FOG, GL_LIGHTING, GL_DITHER, GL_TEXTURE_1D, GL_TEXTURE_2D, GL_ALPHA_TEST,
                            GL_POLYGON_OFFSET_FILL, GL_STENCIL_TEST, GL_COLOR_LOGIC_OP, GL_POLYGON_STIPPLE}) {
    glDisable(capability);
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // This mask also gates glClear, so a depth clear made after this call depends on it.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glShadeModel(GL_FLAT);
  glAlphaFunc(GL_GREATER, 0.0f);
  useTextureAlphaOnly();
}
