#pragma once

#include <cstdint>
#include <vector>

// One picture of a texture page: 8-bit RGBA texels, top row first; alpha 0 is see-through,
// anything else opaque.
struct PagePicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// A page's palette and what each texel of its pictures shows.
struct QuantizedPage {
  std::vector<uint16_t> entries;              // at most 15 5-5-5 colours (red in the low bits)
  std::vector<std::vector<uint8_t>> indices;  // per picture and texel: 0 see-through, k entry k - 1
};

// Chooses one palette for all the pictures of a page and maps every opaque texel to it: a
// page of at most 15 colours (as the archive's decoder shows entry channel c as c * 8) keeps
// them exactly; any other gets libimagequant's palette and dithering.
QuantizedPage quantizePage(const std::vector<PagePicture>& pictures);
