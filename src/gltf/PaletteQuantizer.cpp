#include "gltf/PaletteQuantizer.h"

#include <libimagequant.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <memory>

namespace {

// Opaque colours a palette holds besides its see-through index 0.
constexpr int paletteColors = 15;

struct AttrFree {
  void operator()(liq_attr* a) const { liq_attr_destroy(a); }
};
struct HistogramFree {
  void operator()(liq_histogram* h) const { liq_histogram_destroy(h); }
};
struct ImageFree {
  void operator()(liq_image* i) const { liq_image_destroy(i); }
};
struct ResultFree {
  void operator()(liq_result* r) const { liq_result_destroy(r); }
};

using Rgb = std::array<int, 3>;

Rgb entryColor(uint16_t entry) { return {(entry & 31) * 8, (entry >> 5 & 31) * 8, (entry >> 10 & 31) * 8}; }

int squaredDistance(const Rgb& a, const Rgb& b) {
  return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
}

// The palette index (1 ..) whose colour lies nearest c.
uint8_t nearestIndex(const std::vector<uint16_t>& entries, const Rgb& c) {
  size_t best = 0;
  for (size_t k = 1; k < entries.size(); ++k) {
    if (squaredDistance(entryColor(entries[k]), c) < squaredDistance(entryColor(entries[best]), c)) best = k;
  }
  return static_cast<uint8_t>(best + 1);
}

// The 5-5-5 entry nearest an 8-bit colour as the archive shows entries (c * 8).
uint16_t nearestEntry(const uint8_t* rgb) {
  const auto five = [](uint8_t v) { return static_cast<uint16_t>(std::min((v + 4) / 8, 31)); };
  return static_cast<uint16_t>(five(rgb[0]) | five(rgb[1]) << 5 | five(rgb[2]) << 10);
}

// A page whose opaque texels take at most 15 entries keeps each one's own: no quantiser and
// no dithering, so flat colours stay exactly as they are. False when it has more.
bool keepFewColors(const std::vector<PagePicture>& pictures, QuantizedPage& page) {
  std::vector<uint16_t> distinct;
  for (const PagePicture& picture : pictures) {
    for (size_t t = 0; t < picture.rgba.size(); t += 4) {
      if (picture.rgba[t + 3] == 0) continue;
      const uint16_t entry = nearestEntry(&picture.rgba[t]);
      if (std::find(distinct.begin(), distinct.end(), entry) != distinct.end()) continue;
      if (distinct.size() == static_cast<size_t>(paletteColors)) return false;
      distinct.push_back(entry);
    }
  }
  std::sort(distinct.begin(), distinct.end());
  page.entries = distinct;
  for (size_t p = 0; p < pictures.size(); ++p) {
    for (size_t t = 0; t < page.indices[p].size(); ++t) {
      const uint8_t* texel = &pictures[p].rgba[t * 4];
      if (texel[3] == 0) continue;
      page.indices[p][t] =
          static_cast<uint8_t>(std::find(distinct.begin(), distinct.end(), nearestEntry(texel)) - distinct.begin() + 1);
    }
  }
  return true;
}

}  // namespace

QuantizedPage quantizePage(const std::vector<PagePicture>& pictures) {
  assert(std::all_of(pictures.begin(), pictures.end(), [](const PagePicture& picture) {
    return picture.rgba.size() == static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4;
  }));
  QuantizedPage page;
  page.indices.resize(pictures.size());
  for (size_t p = 0; p < pictures.size(); ++p) page.indices[p].assign(pictures[p].rgba.size() / 4, 0);
  if (keepFewColors(pictures, page)) return page;
  bool anyClear = false;
  bool anyOpaque = false;
  std::vector<std::vector<uint8_t>> input(pictures.size());
  for (size_t p = 0; p < pictures.size(); ++p) {
    input[p] = pictures[p].rgba;
    for (size_t t = 0; t < input[p].size(); t += 4) {
      const bool clear = input[p][t + 3] == 0;
      anyClear = anyClear || clear;
      anyOpaque = anyOpaque || !clear;
      if (clear) std::fill_n(input[p].begin() + static_cast<std::ptrdiff_t>(t), 3, uint8_t{0});
      input[p][t + 3] = clear ? 0 : 255;
    }
  }
  if (!anyOpaque) return page;
  const std::unique_ptr<liq_attr, AttrFree> attr(liq_attr_create());
  if (!attr) return page;
  // The see-through texels take a palette entry of their own, which becomes index 0.
  liq_set_max_colors(attr.get(), paletteColors + (anyClear ? 1 : 0));
  // Posterised to 5 bits a channel, level L (shown as 8L + L/4) is the archive's entry L.
  liq_set_min_posterization(attr.get(), 3);
  const std::unique_ptr<liq_histogram, HistogramFree> histogram(liq_histogram_create(attr.get()));
  std::vector<std::unique_ptr<liq_image, ImageFree>> images;
  for (size_t p = 0; p < pictures.size(); ++p) {
    images.emplace_back(liq_image_create_rgba(attr.get(), input[p].data(), pictures[p].width, pictures[p].height, 0.0));
    if (!histogram || !images.back() ||
        liq_histogram_add_image(histogram.get(), attr.get(), images.back().get()) != LIQ_OK) {
      return page;
    }
  }
  liq_result* quantized = nullptr;
  if (liq_histogram_quantize(histogram.get(), attr.get(), &quantized) != LIQ_OK) return page;
  const std::unique_ptr<liq_result, ResultFree> result(quantized);
  liq_set_dithering_level(result.get(), 1.0f);
  const liq_palette* palette = liq_get_palette(result.get());
  // What each of the quantiser's entries becomes: 0 for a see-through one, else the index of
  // its 5-5-5 colour (entries that round alike share one; beyond 15 the nearest kept one).
  std::array<uint8_t, 256> indexOf{};
  for (unsigned k = 0; k < palette->count; ++k) {
    const liq_color& c = palette->entries[k];
    if (c.a < 128) continue;
    const auto entry = static_cast<uint16_t>((c.r >> 3) | (c.g >> 3) << 5 | (c.b >> 3) << 10);
    const auto found = std::find(page.entries.begin(), page.entries.end(), entry);
    if (found != page.entries.end()) {
      indexOf[k] = static_cast<uint8_t>(found - page.entries.begin() + 1);
    } else if (page.entries.size() < static_cast<size_t>(paletteColors)) {
      page.entries.push_back(entry);
      indexOf[k] = static_cast<uint8_t>(page.entries.size());
    }
  }
  if (page.entries.empty()) return page;
  for (unsigned k = 0; k < palette->count; ++k) {
    const liq_color& c = palette->entries[k];
    if (c.a >= 128 && indexOf[k] == 0)
      indexOf[k] = nearestIndex(page.entries, {c.r >> 3 << 3, c.g >> 3 << 3, c.b >> 3 << 3});
  }
  for (size_t p = 0; p < pictures.size(); ++p) {
    std::vector<uint8_t> remapped(page.indices[p].size());
    if (liq_write_remapped_image(result.get(), images[p].get(), remapped.data(), remapped.size()) != LIQ_OK) {
      page.entries.clear();
      for (std::vector<uint8_t>& indices : page.indices) std::fill(indices.begin(), indices.end(), 0);
      return page;
    }
    for (size_t t = 0; t < remapped.size(); ++t) {
      const uint8_t* source = &input[p][t * 4];
      if (source[3] == 0) continue;  // see-through whatever the dithering chose
      const uint8_t index = indexOf[remapped[t]];
      // An opaque texel the quantiser put on its see-through entry takes the nearest colour.
      page.indices[p][t] = index != 0
                               ? index
                               : nearestIndex(page.entries, {pictures[p].rgba[t * 4], pictures[p].rgba[t * 4 + 1],
                                                             pictures[p].rgba[t * 4 + 2]});
    }
  }
  return page;
}
