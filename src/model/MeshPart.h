#pragma once

#include <cstdint>

// One vertex of a bone's mesh part, in the bone's local frame and model units.
struct MeshVertex {
  int16_t x = 0;
  int16_t y = 0;
  int16_t z = 0;
  int16_t unused = 0;
};

// Primitive kind codes as stored in the archive.
inline constexpr int opaqueTriangleCode = '0';
inline constexpr int translucentTriangleCode = '2';
inline constexpr int opaqueQuadCode = '8';
inline constexpr int texturedTriangleCode = 'x';

// The texture a textured triangle's page byte selects: its top two bits.
constexpr int pageTexture(int texturePage) { return texturePage >> 6; }
// The page byte that selects texture, its other bits clear.
constexpr int texturePageOf(int texture) { return texture << 6; }

// One polygon of a bone's mesh part, as read from its archive record.
struct Primitive {
  int code = 0;                   // '0', '2', '8' or 'x'
  int texturePage = 0;            // 'x' only: the page byte, which selects the texture (pageTexture)
  int16_t vertexOffsets[4] = {};  // byte offsets into the vertex table; index = offset >> 3
  uint8_t colors[4][4] = {};      // '0', '2', '8': red, green, blue and an unread byte per corner
  int texCoords[3][2] = {};       // 'x' only: u, v per corner, in texels
};
