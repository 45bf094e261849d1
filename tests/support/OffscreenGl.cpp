/*
 * Gives GL tests one shared offscreen context and reads its pixels back. offscreenGl has to come
 * first, since the read functions work on whatever context is current.
 */
#include "support/OffscreenGl.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Window.h"

platform::Window& offscreenGl(int width, int height) {
  static platform::Window* window = nullptr;
  if (window == nullptr) {
    platform::WindowOptions options;
    options.kind = platform::WindowKind::Offscreen;
    options.width = width;
    options.height = height;
    options.visible = false;
    platform::WindowError error;
    std::string message;
    window = platform::createWindow(options, error, message);
    // The function returns a reference, so it has no way to report failure to the caller.
    if (window == nullptr) {
      std::fprintf(stderr, "cannot open an offscreen GL context: %s\n", message.c_str());
      std::abort();
    }
  }
  glViewport(0, 0, width, height);
  return *window;
}

std::array<uint8_t, 4> readPixel(int x, int y) {
  std::array<uint8_t, 4> pixel{};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
  return pixel;
}

std::vector<uint8_t> readPixels(int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  // Pack settings persist in the context; a row length left by other code would make glReadPixels
  // write outside the tightly sized vector.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}
