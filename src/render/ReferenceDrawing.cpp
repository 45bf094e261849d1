#include "render/ReferenceDrawing.h"

#include <GL/gl.h>

#include "state/ReferenceImage.h"

bool referenceImageShown(const ReferenceImage& reference) {
  return !reference.path.empty() && reference.shown && reference.image.whole();
}

void drawReferenceImage(const ReferenceImage& reference, const SceneViewport& scene, int width, int height) {
  const RgbaImage& image = reference.image;
  if (!referenceImageShown(reference) || width <= 0 || height <= 0) return;
  const ImageRect rect = referenceImageRect(scene, image.width, image.height);
  if (rect.width <= 0.0f || rect.height <= 0.0f) return;
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_PIXEL_MODE_BIT | GL_SCISSOR_BIT | GL_DEPTH_BUFFER_BIT |
               GL_CURRENT_BIT | GL_VIEWPORT_BIT | GL_TRANSFORM_BIT);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_FOG);
  glDepthMask(GL_FALSE);
  glEnable(GL_SCISSOR_TEST);
  glScissor(scene.x, scene.y, scene.width, scene.height);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glPixelTransferf(GL_ALPHA_SCALE, reference.opacity);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  // The top row goes at the rectangle's top and the rows go down from there. A raster position
  // off the window would be invalid, so it starts at the origin and a bitmap of no pixels moves
  // it to the corner.
  glRasterPos2i(0, 0);
  glBitmap(0, 0, 0.0f, 0.0f, rect.x, rect.y + rect.height, nullptr);
  glPixelZoom(rect.width / static_cast<float>(image.width), -rect.height / static_cast<float>(image.height));
  glDrawPixels(image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  glPixelZoom(1.0f, 1.0f);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glPopClientAttrib();
  glPopAttrib();
}
