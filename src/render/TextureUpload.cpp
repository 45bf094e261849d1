/*
 * Turns each palette of a texture section into one GL texture: the names come from one call, then
 * each image is decoded and uploaded in turn. The caller's vector owns the names until they are
 * released.
 */
#include "render/TextureUpload.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>

#include "model/TextureDecode.h"

// Names already in textures are overwritten, not deleted, so release them first when reusing the
// vector.
std::string uploadTextures(std::vector<uint32_t>& textures, const ArchiveSection& section) {
  textures.assign(static_cast<size_t>(std::max(textureSectionLayout(section).paletteCount, 0)), 0);
  if (textures.empty()) return "";
  glGenTextures(static_cast<GLsizei>(textures.size()), textures.data());
  int width = 0;
  int height = 0;
  for (size_t i = 0; i < textures.size(); ++i) {
    const std::vector<uint8_t> image = decodeTextureImage(section, static_cast<int>(i), width, height);
    // Set again for each image, as widths may differ and other drawing leaves its own row length
    // behind.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, textures[i]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, image.data());
    // GL's default minifying filter needs mipmaps; with only level 0 the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  // One read after all uploads; the flag may also hold an error of an earlier call, so the
  // model is kept as loaded and the error only reported.
  const GLenum error = glGetError();
  if (error == GL_NO_ERROR) return "";
  char line[160];
  // The size reported is that of the last image decoded.
  std::snprintf(line, sizeof line, "texture upload: OpenGL error 0x%04X after %zu textures of %d by %d texels",
                static_cast<unsigned>(error), textures.size(), width, height);
  return line;
}

void releaseTextures(std::vector<uint32_t>& textures) {
  if (!textures.empty()) glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
  textures.clear();
}
