#include "model/TextureDecode.h"

#include <GL/gl.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "model/LittleEndian.h"

namespace {

constexpr size_t texelBytes = 4;

// The 16 texels of one palette, blue, green, red, alpha each.
std::array<std::array<uint8_t, 4>, 16> paletteTexels(const uint8_t* palette) {
  std::array<std::array<uint8_t, 4>, 16> texels{};
  for (size_t n = 0; n < 16; ++n) {
    const unsigned entry = readU16(palette + 2 * n);
    texels[n] = {static_cast<uint8_t>(((entry >> 10) & 31) << 3), static_cast<uint8_t>(((entry >> 5) & 31) << 3),
                 static_cast<uint8_t>((entry & 31) << 3), static_cast<uint8_t>(n == 0 ? 0 : 255)};
  }
  return texels;
}

// Expands the image through one palette into the top-left corner of buffer, whose rows are
// width texels long.
void expandImage(uint8_t* buffer, int width, const TextureSectionLayout& layout, int palette) {
  expandRows(buffer, texelBytes * static_cast<size_t>(width), layout.image, 2 * static_cast<size_t>(layout.unitsWide),
             layout.rows, layout.palettes + paletteBytes * static_cast<size_t>(palette));
}

size_t bufferBytes(int width, int height) {
  return texelBytes * static_cast<size_t>(width) * static_cast<size_t>(height);
}

// Uploads one texture per palette; returns what GL reported wrong, or "".
std::string uploadTextures(std::vector<uint32_t>& textures, const TextureSectionLayout& layout, int width, int height) {
  glGenTextures(static_cast<GLsizei>(textures.size()), textures.data());
  std::vector<uint8_t> buffer(bufferBytes(width, height), 0);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (size_t i = 0; i < textures.size(); ++i) {
    expandImage(buffer.data(), width, layout, static_cast<int>(i));
    glBindTexture(GL_TEXTURE_2D, textures[i]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, buffer.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  // One read after all uploads; the flag may also hold an error of an earlier call, so the
  // model is kept as loaded and the error only reported.
  const GLenum error = glGetError();
  if (error == GL_NO_ERROR) return "";
  char line[160];
  std::snprintf(line, sizeof line, "texture upload: OpenGL error 0x%04X after %zu textures of %d by %d texels",
                static_cast<unsigned>(error), textures.size(), width, height);
  return line;
}

}  // namespace

TextureSectionLayout textureSectionLayout(const ArchiveSection& section) {
  TextureSectionLayout layout;
  layout.paletteCount = readI16(section.data + 18);
  layout.palettes = section.data + 20;
  const uint8_t* size = layout.palettes + paletteBytes * static_cast<size_t>(layout.paletteCount) + 8;
  layout.unitsWide = readI16(size);
  layout.rows = readI16(size + 2);
  layout.image = size + 4;
  return layout;
}

int textureExtent(int count) {
  int extent = 1;
  while (extent < count) extent *= 2;
  return extent;
}

void textureSize(const TextureSectionLayout& layout, int& width, int& height) {
  width = 4 * textureExtent(layout.unitsWide);
  height = textureExtent(layout.rows);
}

void expandRows(uint8_t* destination, size_t destinationStride, const uint8_t* source, size_t sourceBytesPerRow,
                int rows, const uint8_t* palette) {
  const std::array<std::array<uint8_t, 4>, 16> texels = paletteTexels(palette);
  for (int row = 0; row < rows; ++row) {
    uint8_t* texel = destination;
    for (size_t i = 0; i < sourceBytesPerRow; ++i) {
      const uint8_t indices = *source++;
      std::memcpy(texel, texels[indices & 15].data(), texelBytes);
      std::memcpy(texel + texelBytes, texels[indices >> 4].data(), texelBytes);
      texel += 2 * texelBytes;
    }
    destination += destinationStride;
  }
}

std::vector<uint8_t> decodeTextureImage(const ArchiveSection& section, int palette, int& width, int& height) {
  const TextureSectionLayout layout = textureSectionLayout(section);
  textureSize(layout, width, height);
  std::vector<uint8_t> buffer(bufferBytes(width, height), 0);
  expandImage(buffer.data(), width, layout, palette);
  return buffer;
}

std::string decodeTextures(std::vector<uint32_t>& textures, const ArchiveSection& section, int& width, int& height,
                           TextureUpload upload) {
  const TextureSectionLayout layout = textureSectionLayout(section);
  textureSize(layout, width, height);
  textures.assign(static_cast<size_t>(layout.paletteCount > 0 ? layout.paletteCount : 0), 0);
  if (upload != TextureUpload::Gl || textures.empty()) return "";
  return uploadTextures(textures, layout, width, height);
}
