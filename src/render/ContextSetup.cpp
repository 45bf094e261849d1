/*
 * Sets depth testing and the viewport on the current GL context and reads its renderer string,
 * keeping nothing between calls.
 */
#include "render/ContextSetup.h"

#include <GL/gl.h>

void startDepthTest() {
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
}

void setWindowViewport(int width, int height) { glViewport(0, 0, width, height); }

std::string rendererName() {
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return renderer == nullptr ? std::string() : std::string(renderer);
}
