#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "archive/ArchiveDescription.h"
#include "model/MeshPart.h"

// Small archives for the model and tool tests, built with the archive writer.
namespace testarchives {

// A '0', '2' or '8' record with the given vertex offsets and one colour for every corner.
inline Primitive coloured(int code, std::initializer_list<int16_t> offsets,
                          std::array<uint8_t, 3> rgb = {200, 100, 50}) {
  Primitive p;
  p.code = code;
  int corner = 0;
  for (const int16_t offset : offsets) p.vertexOffsets[corner++] = offset;
  for (auto& colour : p.colors) {
    colour[0] = rgb[0];
    colour[1] = rgb[1];
    colour[2] = rgb[2];
  }
  return p;
}

// An 'x' record on the given page with texel coordinates (u0, v0), (u1, v1), (u2, v2).
inline Primitive textured(int page, std::initializer_list<int16_t> offsets,
                          std::array<int, 6> uv = {0, 0, 7, 0, 0, 2}) {
  Primitive p;
  p.code = texturedTriangleCode;
  p.texturePage = page;
  int corner = 0;
  for (const int16_t offset : offsets) p.vertexOffsets[corner++] = offset;
  for (int k = 0; k < 3; ++k) {
    p.texCoords[k][0] = uv[static_cast<size_t>(2 * k)];
    p.texCoords[k][1] = uv[static_cast<size_t>(2 * k + 1)];
  }
  return p;
}

inline BoneDescription bone(int parent, int16_t length, std::array<uint16_t, 3> angles = {0, 0, 0}) {
  BoneDescription b;
  b.parent = parent;
  b.length = length;
  b.bindAngles = angles;
  return b;
}

inline std::vector<MeshVertex> square(int16_t size) {
  return {{0, 0, 0, 0}, {size, 0, 0, 0}, {size, size, 0, 0}, {0, size, 0, 0}};
}

// A root with three bones: bone 1 (a mesh of all four kinds in two groups) under the root,
// bone 2 without a mesh under bone 3, which comes later in the table and has a textured
// mesh on page 0x40. Two palettes, a 2 by 3 image.
inline ArchiveDescription smallCharacter() {
  ArchiveDescription d;
  d.bones = {bone(0, 0, {0, 1024, 0}), bone(0, 30, {100, 200, 300}), bone(3, -5), bone(0, 20, {4095, 0, 2048})};
  BoneDescription& body = d.bones[1];
  body.hasMesh = true;
  body.vertices = square(10);
  body.groups = {{coloured('0', {0, 8, 16}, {255, 128, 0}), coloured('8', {0, 8, 16, 24})},
                 {coloured('2', {24, 16, 8}), textured(0x3F, {0, 8, 24})}};
  BoneDescription& head = d.bones[3];
  head.hasMesh = true;
  head.vertices = square(4);
  head.groups = {{textured(0x40, {0, 8, 16}, {1, 2, 3, 4, 5, 6})}};
  d.palettes.resize(2);
  for (uint16_t n = 0; n < 16; ++n) {
    d.palettes[0][n] = static_cast<uint16_t>(n * 2);          // shades of red
    d.palettes[1][n] = static_cast<uint16_t>((n * 2) << 10);  // shades of blue
  }
  d.imageUnitsWide = 2;
  d.imageRows = 3;
  d.image = {0x21, 0x43, 0x65, 0x87, 0xA9, 0xCB, 0xED, 0x0F, 0x10, 0x32, 0x54, 0x76};
  return d;
}

}  // namespace testarchives
