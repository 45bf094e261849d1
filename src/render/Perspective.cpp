/*
 * Builds the projection afresh: gluPerspective multiplies the current matrix, so identity goes
 * first; 800 × 400 gives aspect 2.
 */
#include "render/Perspective.h"

#include <GL/gl.h>
#include <GL/glu.h>

void loadPerspective(int width, int height, double fieldOfView) {
  if (width <= 0 || height <= 0) return;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(fieldOfView, static_cast<double>(width) / static_cast<double>(height), 0.5, 200.0);
  glMatrixMode(GL_MODELVIEW);
}
