// The read-back of a drawn frame, top row first and opaque.

#include "render/FrameReadBack.h"

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// A window's front buffer cannot be read back reliably once presented (some drivers give
// black), so a double-buffered frame is read from the back buffer; the offscreen surface has
// one buffer, drawn into and shown at once, and is read as it is.
bool drawsIntoBackBuffer() {
  GLboolean doubleBuffered = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
  return doubleBuffered == GL_TRUE;
}

void readDrawnFrame(int width, int height, PresentedFrame& frame) {
  frame.width = width;
  frame.height = height;
  const size_t stride = static_cast<size_t>(frame.width) * 4;
  std::vector<uint8_t> bottomUp(stride * static_cast<size_t>(frame.height));
  GLint readBuffer = GL_BACK;
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  glReadBuffer(drawsIntoBackBuffer() ? GL_BACK : GL_FRONT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glReadBuffer(static_cast<GLenum>(readBuffer));
  frame.rgba.resize(bottomUp.size());
  for (int row = 0; row < frame.height; ++row) {
    const uint8_t* source = bottomUp.data() + stride * static_cast<size_t>(frame.height - 1 - row);
    uint8_t* target = frame.rgba.data() + stride * static_cast<size_t>(row);
    for (size_t i = 0; i < stride; i += 4) {
      target[i] = source[i];
      target[i + 1] = source[i + 1];
      target[i + 2] = source[i + 2];
      target[i + 3] = 255;
    }
  }
}
