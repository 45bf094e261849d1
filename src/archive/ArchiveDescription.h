#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/MeshPart.h"

// A model archive described as data, for the archive writer: the sample character and the
// tests' small fixtures are built from one of these.
struct BoneDescription {
  int parent = 0;  // index of the parent bone; ignored for bone 0, the root
  // Bones from index 32 on (beyond the 32 of a human character): their name, their role (a
  // finger role such as "l_index1", or empty) and their joint's place in the parent's frame in
  // model units, kept in an extra-bone section of the archive. Ignored for the first 32, which
  // take the names table's names and sit at their parent's tip.
  std::string name;
  std::string role;
  std::array<int16_t, 3> jointOffset{0, 0, 0};
  int16_t length = 0;  // ignored for the root
  // Bind-pose angles about the local x, y and z axes, in 4096ths of a turn (0 .. 4095).
  std::array<uint16_t, 3> bindAngles{0, 0, 0};
  bool hasMesh = false;  // ignored for the root, which never has a mesh part
  std::vector<MeshVertex> vertices;
  // Primitive groups; each Primitive is written as the record of its code: vertexOffsets,
  // colors (for '0', '2', '8') or texturePage and texCoords (for 'x').
  std::vector<std::vector<Primitive>> groups;
};

struct ArchiveDescription {
  std::vector<BoneDescription> bones;              // bone 0 is the root
  std::vector<std::array<uint16_t, 16>> palettes;  // 5-5-5 colour entries, entry 0 first
  int imageUnitsWide = 1;                          // W: width in units of four texels
  int imageRows = 1;                               // H
  std::vector<uint8_t> image;                      // 2 * W * H bytes, top row first, low nibble = left texel
};
