#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/ModelArchive.h"

// Bytes of one 16-entry palette of 5-5-5 colours.
inline constexpr size_t paletteBytes = 32;

// The fields of a texture section that passed the archive check.
struct TextureSectionLayout {
  int paletteCount = 0;               // P
  int unitsWide = 0;                  // W: the image width in units of four texels
  int rows = 0;                       // H
  const uint8_t* palettes = nullptr;  // P palettes, one after another
  const uint8_t* image = nullptr;     // H rows of 2·W bytes, top row first
};

// Reads P, W and H and locates the palettes and the image; trusts the section.
TextureSectionLayout textureSectionLayout(const ArchiveSection& section);
// The smallest power of two not less than count, counted up from 1.
int textureExtent(int count);
// The texture size in texels: 4 times the extent of W, by the extent of H.
void textureSize(const TextureSectionLayout& layout, int& width, int& height);

// Turns rows rows of sourceBytesPerRow bytes of 4-bit indices (low nibble left) into twice as
// many blue-green-red-alpha texels through palette (16 little-endian 5-5-5 entries; index 0
// is transparent). The source is read continuously; each destination row starts
// destinationStride bytes after the previous one.
void expandRows(uint8_t* destination, size_t destinationStride, const uint8_t* source, size_t sourceBytesPerRow,
                int rows, const uint8_t* palette);

// The whole texture decoded through one palette: width·height blue-green-red-alpha texels,
// top row first, transparent black outside the image. palette must be below P.
std::vector<uint8_t> decodeTextureImage(const ArchiveSection& section, int palette, int& width, int& height);
