/*
 * Decodes paletted 4-bit images from archive sections into 32-bit texels. A section is first
 * resolved into counts and pointers, the texture size is rounded up to powers of two, and the
 * image is then expanded through one palette into the top-left corner of a zeroed buffer. The
 * layout's pointers point into the section's data, so they hold only as long as that data does.
 */
#include "model/TextureDecode.h"


#include <array>
#include <cassert>
#include <cstdio>
#include <cstring>

#include "model/LittleEndian.h"

namespace {

constexpr size_t texelBytes = 4;

// The 16 texels of one palette, blue, green, red, alpha each.
std::array<std::array<uint8_t, 4>, 16> paletteTexels(const uint8_t* palette) {
  std::array<std::array<uint8_t, 4>, 16> texels{};
  for (size_t n = 0; n < 16; ++n) {
    // Red sits in the low five bits and blue in the high ones, so the order is reversed here. The
    // shift by 3 maps 0 .. 31 to 0 .. 248; the entry 0x7FFF becomes 248, 248, 248.
    const unsigned entry = readU16(palette + 2 * n);
    texels[n] = {static_cast<uint8_t>(((entry >> 10) & 31) << 3), static_cast<uint8_t>(((entry >> 5) & 31) << 3),
                 static_cast<uint8_t>((entry & 31) << 3), static_cast<uint8_t>(n == 0 ? 0 : 255)};
  }
  return texels;
}

// Expands the image through one palette into the top-left corner of buffer, whose rows are
// width texels long.
void expandImage(uint8_t* buffer, int width, const TextureSectionLayout& layout, int palette) {
  // A unit of four texels takes two bytes, hence 2 * unitsWide source bytes per row, while the
  // destination steps by the full, padded width.
  expandRows(buffer, texelBytes * static_cast<size_t>(width), layout.image, 2 * static_cast<size_t>(layout.unitsWide),
             layout.rows, layout.palettes + paletteBytes * static_cast<size_t>(palette));
}

size_t bufferBytes(int width, int height) {
  return texelBytes * static_cast<size_t>(width) * static_cast<size_t>(height);
}

}  // namespace

TextureSectionLayout textureSectionLayout(const ArchiveSection& section) {
  TextureSectionLayout layout;
  layout.paletteCount = readI16(section.data + 18);
  layout.palettes = section.data + 20;
  // The size follows the palettes after 8 further bytes. With 2 palettes these end at 20 + 64 =
  // 84, so W is at 92, H at 94 and the image at 96.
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
  // W = 5 and H = 20 give 4 * 8 = 32 by 32 texels, of which the image fills 20 by 20.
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
    // Steps from the row's start, not from where texel stopped, so padding to the right is left
    // untouched. The stride must be at least 8 * sourceBytesPerRow, or rows would overwrite one
    // another.
    destination += destinationStride;
  }
}

std::vector<uint8_t> decodeTextureImage(const ArchiveSection& section, int palette, int& width, int& height) {
  const TextureSectionLayout layout = textureSectionLayout(section);
  assert(palette >= 0 && palette < layout.paletteCount);
  textureSize(layout, width, height);
  std::vector<uint8_t> buffer(bufferBytes(width, height), 0);
  expandImage(buffer.data(), width, layout, palette);
  return buffer;
}
