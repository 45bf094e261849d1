/*
 * Packs several images into one page of 4-bit palette indices and tells where each image landed.
 * packTextures picks a common scale, places the scaled rectangles on shelves, resamples and tints
 * each source, then quantizes together the pictures that share a palette and writes their indices
 * into the page. Regions stay in the order of the sources throughout, which is what ties a source
 * to its region, palette and picture. packedTexel later turns an image coordinate into a place on
 * that page.
 */
#include "gltf/TexturePacking.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "math/ColorSpace.h"
#include "gltf/PaletteQuantizer.h"

namespace {

struct Rgba {
  double r = 0.0;
  double g = 0.0;
  double b = 0.0;
  double a = 0.0;
};

// The source image resampled to width by height by averaging the pixels each texel covers,
// tinted.
std::vector<Rgba> resample(const TextureSource& source, int width, int height) {
  const RgbaImage& image = *source.image;
  std::vector<Rgba> texels(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int ty = 0; ty < height; ++ty) {
    // Integer bounds split the rows without gaps: 5 rows averaged into 2 give rows 0 to 1 and 2 to
    // 4. The max keeps at least one row in each texel, so the division by n below never divides by
    // 0.
    const int y0 = ty * image.height / height;
    const int y1 = std::max(y0 + 1, (ty + 1) * image.height / height);
    for (int tx = 0; tx < width; ++tx) {
      const int x0 = tx * image.width / width;
      const int x1 = std::max(x0 + 1, (tx + 1) * image.width / width);
      Rgba sum;
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          const uint8_t* p =
              &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
          sum.r += p[0];
          sum.g += p[1];
          sum.b += p[2];
          sum.a += p[3];
        }
      }
      const double n = static_cast<double>((y1 - y0) * (x1 - x0));
      Rgba& t = texels[static_cast<size_t>(ty) * static_cast<size_t>(width) + static_cast<size_t>(tx)];
      t = {sum.r / n, sum.g / n, sum.b / n, sum.a / n};
      // The tint is a factor on linear light, so each channel is decoded, multiplied and encoded
      // again. A factor above 1 can push it past 255, which packTextures clamps.
      if (source.tint != std::array<double, 3>{1.0, 1.0, 1.0}) {
        t.r = linearToSrgb(srgbToLinear(t.r / 255.0) * source.tint[0]) * 255.0;
        t.g = linearToSrgb(srgbToLinear(t.g / 255.0) * source.tint[1]) * 255.0;
        t.b = linearToSrgb(srgbToLinear(t.b / 255.0) * source.tint[2]) * 255.0;
      }
    }
  }
  return texels;
}

// Places rectangles on shelves, tallest first, inside side by side texels; false when they
// do not fit.
bool shelfPack(std::vector<PackedRegion>& regions, int side) {
  // Sorting indices rather than the regions keeps regions[i] belonging to source i.
  std::vector<size_t> order(regions.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return regions[a].height > regions[b].height; });
  int x = 0;
  int y = 0;
  int shelf = 0;
  for (const size_t i : order) {
    PackedRegion& r = regions[i];
    // Starts a new shelf below the tallest rectangle of this one. With side 256, a 200 by 50
    // rectangle goes to (0, 0) and a 100 by 40 one after it to (0, 50).
    if (x + r.width > side) {
      x = 0;
      y += shelf;
      shelf = 0;
    }
    if (r.width > side || y + r.height > side) return false;
    r.x = x;
    r.y = y;
    x += r.width;
    shelf = std::max(shelf, r.height);
  }
  return true;
}

// The result is a power of two only if smallest is one; 5 with smallest 4 gives 8.
int powerOfTwoAtLeast(int value, int smallest) {
  int p = smallest;
  while (p < value) p *= 2;
  return p;
}

// Which palette each source is drawn through: its own while there are at most four, else
// sources of similar brightness share one.
std::vector<int> paletteGroups(const std::vector<TextureSource>& sources) {
  std::vector<int> groups(sources.size());
  if (sources.size() <= maxPalettes) {
    std::iota(groups.begin(), groups.end(), 0);
    return groups;
  }
  std::vector<std::pair<double, size_t>> brightness;
  for (size_t i = 0; i < sources.size(); ++i) {
    const RgbaImage& image = *sources[i].image;
    double sum = 0.0;
    for (size_t p = 0; p < image.rgba.size(); p += 4) sum += image.rgba[p] + image.rgba[p + 1] + image.rgba[p + 2];
    // Dividing by the byte count gives a quarter of the mean channel sum, which is enough as only
    // the order matters. Tint and alpha play no part.
    brightness.emplace_back(sum / static_cast<double>(image.rgba.size()), i);
  }
  std::sort(brightness.begin(), brightness.end());
  for (size_t rank = 0; rank < brightness.size(); ++rank) {
    // Splits the ranks evenly: with four palettes, six sources from dark to bright get 0, 0, 1, 2,
    // 2, 3. There are more sources than palettes here, so no palette is left without a source.
    groups[brightness[rank].second] = static_cast<int>(rank * maxPalettes / brightness.size());
  }
  return groups;
}

}  // namespace

// The material's image must be a valid index. The result points into scene.images, so it holds
// only while those images stay where they are.
TextureSource textureSourceOf(const ImportScene& scene, const ImportMaterial& material) {
  TextureSource source;
  source.image = &scene.images[static_cast<size_t>(material.image)];
  source.tint = {material.baseColor[0], material.baseColor[1], material.baseColor[2]};
  source.cutOut = material.alphaMode != AlphaMode::Opaque;
  source.cutoff = material.alphaMode == AlphaMode::Mask ? material.alphaCutoff : 0.5;
  return source;
}

PackedTexture packTextures(const std::vector<TextureSource>& sources) {
  PackedTexture packed;
  if (sources.empty()) {
    packed.palettes.assign(1, {});
    packed.image.assign(2, 0);
    return packed;
  }
  double area = 0.0;
  for (const TextureSource& source : sources) area += static_cast<double>(source.image->width) * source.image->height;
  // The scale at which the total area equals the page's: sources with four times its area start at
  // 0.5. Rounding and gaps on the shelves can still make that too large, hence the retries at nine
  // tenths.
  double scale = std::min(1.0, std::sqrt(packedTextureSide * packedTextureSide / area));
  const std::vector<int> groups = paletteGroups(sources);
  for (;; scale *= 0.9) {
    packed.regions.clear();
    for (size_t i = 0; i < sources.size(); ++i) {
      const auto side = [&](int pixels) {
        return std::clamp(static_cast<int>(std::lround(pixels * scale)), 1, packedTextureSide);
      };
      packed.regions.push_back({0, 0, side(sources[i].image->width), side(sources[i].image->height), groups[i]});
    }
    if (shelfPack(packed.regions, packedTextureSide)) break;
  }
  int usedWidth = 1;
  int usedHeight = 1;
  for (const PackedRegion& r : packed.regions) {
    usedWidth = std::max(usedWidth, r.x + r.width);
    usedHeight = std::max(usedHeight, r.y + r.height);
  }
  // A width of at least 4 is even, so each row fills whole bytes at two texels a byte.
  packed.width = powerOfTwoAtLeast(usedWidth, 4);
  packed.height = powerOfTwoAtLeast(usedHeight, 1);
  const int paletteCount = *std::max_element(groups.begin(), groups.end()) + 1;
  // Each palette's pictures: its sources' texels, see-through or opaque.
  std::vector<std::vector<PagePicture>> pictures(static_cast<size_t>(paletteCount));
  std::vector<size_t> pictureOf(sources.size());
  for (size_t i = 0; i < sources.size(); ++i) {
    const PackedRegion& r = packed.regions[i];
    PagePicture picture{r.width, r.height, {}};
    for (const Rgba& t : resample(sources[i], r.width, r.height)) {
      // The cutoff is a share of full alpha: 0.5 means 127.5, so an averaged alpha of 127 is clear
      // and 128 is kept.
      const bool clear = sources[i].cutOut && t.a < sources[i].cutoff * 255.0;
      for (const double channel : {t.r, t.g, t.b})
        picture.rgba.push_back(static_cast<uint8_t>(std::clamp(std::lround(channel), 0L, 255L)));
      picture.rgba.push_back(clear ? 0 : 255);
    }
    std::vector<PagePicture>& page = pictures[static_cast<size_t>(r.palette)];
    pictureOf[i] = page.size();
    page.push_back(std::move(picture));
  }
  std::vector<QuantizedPage> pages;
  packed.palettes.assign(static_cast<size_t>(paletteCount), {});
  for (size_t p = 0; p < pictures.size(); ++p) {
    pages.push_back(quantizePage(pictures[p]));
    // Entries start at slot 1 and slot 0 keeps its initial value, so an index k above 0 shows
    // entry k - 1.
    std::copy(pages[p].entries.begin(), pages[p].entries.end(), packed.palettes[p].begin() + 1);
  }
  packed.image.assign(static_cast<size_t>(packed.width / 2) * static_cast<size_t>(packed.height), 0);
  for (size_t i = 0; i < sources.size(); ++i) {
    const PackedRegion& r = packed.regions[i];
    const std::vector<uint8_t>& indices = pages[static_cast<size_t>(r.palette)].indices[pictureOf[i]];
    for (int y = 0; y < r.height; ++y) {
      for (int x = 0; x < r.width; ++x) {
        const uint8_t index = indices[static_cast<size_t>(y) * static_cast<size_t>(r.width) + static_cast<size_t>(x)];
        const int column = r.x + x;
        uint8_t& byte = packed.image[static_cast<size_t>(r.y + y) * static_cast<size_t>(packed.width / 2) +
                                     static_cast<size_t>(column / 2)];
        // The left texel of a pair sits in the low four bits, the right one in the high four.
        // Column 5 with index 9 sets the high half of byte 2 to 9 and keeps its low half. An index
        // must stay below 16 or it would spill into its neighbour.
        byte = column % 2 == 0 ? static_cast<uint8_t>((byte & 0xF0) | index)
                               : static_cast<uint8_t>((byte & 0x0F) | index << 4);
      }
    }
  }
  return packed;
}

std::array<int, 2> packedTexel(const PackedRegion& region, double u, double v) {
  const auto place = [](double at, int start, int size) {
    const double inside = std::isfinite(at) ? std::clamp(at, 0.0, 1.0) : 0.0;
    // Coordinates are held to the image, not repeated. For a region at 64 of width 32, 0.5 gives
    // 80 and 1 gives 96, the region's far edge; only at the page's own edge is that pulled back by
    // one.
    return std::clamp(static_cast<int>(std::lround(start + inside * size)), start,
                      std::min(start + size, packedTextureSide - 1));
  };
  return {place(u, region.x, region.width), place(v, region.y, region.height)};
}
