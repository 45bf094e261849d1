/*
 * Paints a square sheet of 4-bit palette indices in code and returns it with its four palettes.
 * Each painter first selects its area on the shared canvas, then draws in coordinates local to
 * that area, with later shapes overwriting earlier ones. Texels left unpainted keep index 0, which
 * forms the gaps of the cut-outs. The sheet does not record which palette an area was painted for,
 * so a decal has to name the matching one. Once the painters are done, the indices are packed two
 * to a byte.
 */
#include "tools/SampleTexture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int textureSize = 128;

// Five bits a channel with red lowest, and the top bit stays clear. For components 0 .. 255: (38,
// 16, 10) becomes 4, 2 and 1, packed as 4 + 64 + 1024 = 1092.
uint16_t rgb555(int r, int g, int b) { return static_cast<uint16_t>((r >> 3) | ((g >> 3) << 5) | ((b >> 3) << 10)); }

// Takes at most 15 colours, since the first goes to entry 1; entries beyond the list stay 0.
std::array<uint16_t, 16> palette(std::initializer_list<std::array<int, 3>> colours) {
  std::array<uint16_t, 16> entries{};
  size_t k = 1;  // entry 0 stays black, so the filtered edges of cut-outs darken nothing
  for (const std::array<int, 3>& c : colours) {
    entries[k++] = rgb555(c[0], c[1], c[2]);
  }
  return entries;
}

// Colour indices, per palette.
namespace hair {
// The numbers in these namespaces are positions in the colour lists of sampleTexture(), counted
// from 1. Moving a colour there means changing its number here.
constexpr uint8_t darkest = 1, deep = 3, gloss = 8;  // entries 1 .. 8 run from dark to glossy
}
namespace face {
constexpr uint8_t lash = 1, brow = 2, white = 3, irisDark = 4, iris = 5, irisLight = 6, pupil = 7, lipDark = 8, lip = 9,
                  lipLight = 10, skinShadow = 12, gleam = 14, lid = 15;
}
namespace cloth {
constexpr uint8_t dark = 1, deepRed = 2, red = 3, lightRed = 4, darkGold = 5, gold = 6, lightGold = 7, navy = 9,
                  blue = 10, lightBlue = 11;
}
namespace boot {
constexpr uint8_t lace = 5, laceShadow = 6, metal = 7, metalDark = 8;
}

// A small deterministic hash, so the strands look irregular but never change.
int hashed(int a, int salt) {
  // Unsigned arithmetic wraps without undefined behaviour. The salt gives one strand separate
  // values for its width, shade and length.
  uint32_t h = static_cast<uint32_t>(a) * 2654435761u + static_cast<uint32_t>(salt) * 40503u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  // Clearing the top bit keeps the result non-negative, so callers can take a remainder and get a
  // usable offset.
  return static_cast<int>(h & 0x7fffffffu);
}

// A texture image of palette indices, one byte a texel, painted area by area.
struct Canvas {
  std::vector<uint8_t> texels = std::vector<uint8_t>(textureSize * textureSize, 0);
  TexelArea area;

  // Sets the texel at (x, y) of the current area, ignoring points outside it.
  void set(int x, int y, uint8_t index) {
    // Clipping to the current area keeps a shape from spilling into its neighbours on the sheet.
    // The area itself must lie within the sheet, as that is not checked here.
    if (x >= 0 && y >= 0 && x < area.width && y < area.height) {
      texels[static_cast<size_t>((area.v + y) * textureSize + area.u + x)] = index;
    }
  }
  // x1 and y1 are exclusive: fill(1, 0, 4, ...) paints columns 1 to 3.
  void fill(int x0, int y0, int x1, int y1, uint8_t index) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        set(x, y, index);
      }
    }
  }
  // Every texel whose centre lies inside the ellipse.
  void ellipse(double cx, double cy, double rx, double ry, uint8_t index) {
    for (int y = 0; y < area.height; ++y) {
      for (int x = 0; x < area.width; ++x) {
        const double dx = (x + 0.5 - cx) / rx;
        const double dy = (y + 0.5 - cy) / ry;
        if (dx * dx + dy * dy <= 1.0) {
          set(x, y, index);
        }
      }
    }
  }
  // A line of the given thickness between two points.
  void line(double x0, double y0, double x1, double y1, double thickness, uint8_t index) {
    for (int y = 0; y < area.height; ++y) {
      for (int x = 0; x < area.width; ++x) {
        const double px = x + 0.5 - x0;
        const double py = y + 0.5 - y0;
        const double dx = x1 - x0;
        const double dy = y1 - y0;
        // Projects the texel's centre onto the segment, with t = 0 at the first point and 1 at the
        // second. Clamping t gives the line round ends that reach half a thickness past its
        // points. The two points must differ, or this divides by zero.
        const double t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        const double ex = px - t * dx;
        const double ey = py - t * dy;
        if (ex * ex + ey * ey <= thickness * thickness * 0.25) {
          set(x, y, index);
        }
      }
    }
  }
};

// The clamp keeps a shade from becoming index 0, which would punch a hole in the strand. The
// painters pass a base of 3 to 5 and an offset of -1 to 2, giving 2 to 7.
uint8_t hairShade(int base, int offset) {
  return static_cast<uint8_t>(
      std::clamp(base + offset, static_cast<int>(hair::darkest), static_cast<int>(hair::gloss)));
}

// Strands three or four texels wide; returns the strand of column x and the column's place
// across it (0 = left edge).
void strandOf(int x, int& strand, int& across, int& width) {
  // Strands repeat every four columns whatever their width, so in a three-wide strand the column
  // with across = 3 is the space beside it. Callers detect it by across >= width.
  strand = x / 4;
  width = 3 + hashed(strand, 7) % 2;
  across = x % 4;
}

void paintHairTips(Canvas& canvas) {
  canvas.area = sampleArea::hairTips;
  for (int x = 0; x < canvas.area.width; ++x) {
    int strand = 0, across = 0, width = 0;
    strandOf(x, strand, across, width);
    const int base = hair::deep + hashed(strand, 1) % 3;
    // Lengths run from 18 to 30 rows, and rows from the strand's length downwards stay unpainted.
    const int length = 18 + hashed(strand, 2) % 13;
    for (int y = 0; y < canvas.area.height; ++y) {
      const int toTip = length - y;
      // Integer division narrows the strand in steps: taper is 1 at 4 and 3 rows from the end, and
      // 2 at the last two. A four-wide strand goes from four columns to three, then to its second
      // column alone; a three-wide one goes to two and then vanishes.
      const int taper = toTip < 6 ? (6 - toTip) / 2 : 0;  // the strand narrows to its point
      if (toTip <= 0 || across >= width - taper || across < taper / 2) {
        continue;
      }
      // The highlight rows are the same for all strands, so they line up as one band of shine
      // across the fringe.
      const int sheen = (y >= 4 && y <= 9) ? 2 : (y < 14 ? 1 : 0);
      const int edge = (across == 0 || across == width - 1) ? -1 : 0;
      canvas.set(x, y, hairShade(base, sheen + edge));
    }
  }
}

void paintHairTile(Canvas& canvas) {
  canvas.area = sampleArea::hairTile;
  for (int x = 0; x < canvas.area.width; ++x) {
    int strand = 0, across = 0, width = 0;
    strandOf(x, strand, across, width);
    const int base = hair::deep + hashed(strand, 3) % 3;
    // Gaps are 4 to 13 rows long and open only the spare column beside a three-wide strand;
    // elsewhere that column is painted darkest.
    const int gapStart = hashed(strand, 4) % 32;
    const int gapLength = 4 + hashed(strand, 5) % 10;
    for (int y = 0; y < canvas.area.height; ++y) {
      // Adding 32 before the remainder lets a gap wrap round the tile's bottom edge: a start of 30
      // and a length of 4 cover rows 30, 31, 0 and 1.
      const bool inGap = ((y - gapStart + 32) % 32) < gapLength;
      if (across >= width) {
        if (!inGap) {
          canvas.set(x, y, hair::darkest);
        }
        continue;
      }
      // One full wave takes 32 rows, so the shading meets itself when the tile repeats vertically.
      // The shift of five rows per strand staggers the highlights.
      const double wave = std::sin(2.0 * std::numbers::pi * (y + strand * 5) / 32.0);
      const int sheen = wave > 0.6 ? 2 : (wave > 0.0 ? 1 : 0);
      const int edge = (across == 0 || across == width - 1) ? -1 : 0;
      canvas.set(x, y, hairShade(base, sheen + edge));
    }
  }
}

void paintEye(Canvas& canvas) {
  canvas.area = sampleArea::eye;
  // Brow: an arch, thick towards the nose and thinning outwards.
  for (int x = 4; x < 29; ++x) {
    // Over columns 4 to 28, t runs from 0 to 1, thinning the brow from 3.2 to 1.4 texels. Its
    // upper edge starts near row 4.2, rises to 2 just before the middle and falls to about 4.8.
    const double t = (x - 4) / 24.0;
    const double top = 6.0 - 4.0 * std::sin(std::numbers::pi * (0.15 + 0.75 * t));
    const double thickness = 3.2 - 1.8 * t;
    for (int y = 0; y < 10; ++y) {
      if (y + 0.5 >= top && y + 0.5 <= top + thickness) {
        canvas.set(x, y, face::brow);
      }
    }
  }
  // The almond of the eye, the iris looking ahead, the lids.
  const double cx = 16.0, cy = 15.0, halfWidth = 11.0, halfHeight = 5.5;
  // Half the eye's open height at column position x: 5.5 at the centre, 0 from 11 texels out. The
  // lids, lashes and crease all follow this curve, so changing it moves them together.
  auto opening = [&](double x) {
    const double t = (x - cx) / halfWidth;
    return t * t >= 1.0 ? 0.0 : halfHeight * std::pow(1.0 - t * t, 0.7);
  };
  for (int y = 0; y < canvas.area.height; ++y) {
    for (int x = 0; x < canvas.area.width; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double h = opening(px);
      if (h <= 0.0) {
        continue;
      }
      if (py >= cy - h && py <= cy + h) {
        // Radii are tested from the centre outwards and the first match wins, which makes rings of
        // pupil, iris and dark rim. The opening cuts them off where the lids are closer than the
        // radius.
        const double r = std::hypot(px - cx, py - cy);
        uint8_t index = face::white;
        if (r <= 2.2) {
          index = face::pupil;
        } else if (r <= 4.0) {
          index = py > cy + 0.5 ? face::irisLight : face::iris;
        } else if (r <= 5.2) {
          index = face::irisDark;
        }
        canvas.set(x, y, index);
      } else if (py >= cy - h - 1.6 && py < cy - h) {
        canvas.set(x, y, face::lash);  // upper lash line
      } else if (py > cy + h && py <= cy + h + 0.9) {
        canvas.set(x, y, face::lid);
      }
    }
  }
  canvas.line(25.5, 12.5, 29.5, 10.0, 1.6, face::lash);  // flick at the outer corner
  // The gleams must follow the loop above, which would paint iris and pupil over them.
  canvas.fill(14, 12, 16, 14, face::gleam);
  canvas.set(18, 17, face::gleam);
  for (int x = 6; x < 27; ++x) {
    const double h = opening(x + 0.5);
    if (h > 0.0) {
      // Three texels above the opening clears the lash line, which is 1.6 thick, and leaves skin
      // between them. Near the centre h is about 5.5, so the crease falls in row 6.
      canvas.set(x, static_cast<int>(cy - h - 3.0), face::skinShadow);  // crease of the upper lid
    }
  }
}

void paintMouth(Canvas& canvas) {
  canvas.area = sampleArea::mouth;
  canvas.ellipse(16.0, 9.5, 6.5, 2.6, face::lip);
  canvas.ellipse(16.0, 9.0, 4.0, 1.4, face::lipLight);
  canvas.ellipse(13.0, 6.6, 3.6, 1.3, face::lip);
  canvas.ellipse(19.0, 6.6, 3.6, 1.3, face::lip);
  for (int x = 6; x < 26; ++x) {
    const double t = (x + 0.5 - 16.0) / 10.0;
    // Rows count downwards, so subtracting the square lifts the ends of the line: row 7 in the
    // middle, row 5 at the sides. It is drawn after the lips to part them, and the two single
    // texels below extend it.
    canvas.set(x, static_cast<int>(7.9 - 2.4 * t * t), face::lipDark);
  }
  canvas.set(5, 5, face::lipDark);
  canvas.set(26, 5, face::lipDark);
}

void paintTabard(Canvas& canvas) {
  canvas.area = sampleArea::tabard;
  // The woven cloth takes the rows above this one and the tassels the rows from it down.
  const int fringeTop = 84;
  canvas.fill(0, 0, 48, fringeTop, cloth::red);
  // A gold border with a dark inner line.
  canvas.fill(1, 0, 4, fringeTop, cloth::gold);
  canvas.fill(44, 0, 47, fringeTop, cloth::gold);
  canvas.fill(4, 0, 5, fringeTop, cloth::dark);
  canvas.fill(43, 0, 44, fringeTop, cloth::dark);
  // Drawn after the side borders so that the top band runs across them; the hem's two fills cross
  // them likewise.
  canvas.fill(0, 0, 48, 2, cloth::deepRed);
  canvas.fill(1, fringeTop - 4, 47, fringeTop, cloth::gold);
  canvas.fill(1, fringeTop - 5, 47, fringeTop - 4, cloth::dark);
  // A column of diamonds down the middle, small crosses beside it.
  for (int k = 0; k < 4; ++k) {
    const int cy = 12 + k * 20;
    for (int y = cy - 9; y <= cy + 9; ++y) {
      for (int x = 14; x <= 34; ++x) {
        // Distance in steps along x and y, whose equal values form diamonds. From the middle out:
        // 0 to 1 light gold, 2 to 4 light red, 5 dark gold, 6 the red cloth showing through, 7 to
        // 9 a gold outline.
        const int d = std::abs(x - 24) + std::abs(y - cy);
        if (d <= 9 && d >= 7) {
          canvas.set(x, y, cloth::gold);
        } else if (d <= 4) {
          canvas.set(x, y, d <= 1 ? cloth::lightGold : cloth::lightRed);
        } else if (d == 5) {
          canvas.set(x, y, cloth::darkGold);
        }
      }
    }
    for (int side : {10, 38}) {
      // Diamonds are 20 rows apart, so ten rows below a centre is midway to the next: row 22
      // between 12 and 32.
      const int y = cy + 10;
      canvas.fill(side - 2, y, side + 3, y + 1, cloth::darkGold);
      canvas.fill(side, y - 2, side + 1, y + 3, cloth::darkGold);
    }
  }
  // Tassels of varied length below the hem, with see-through gaps between them.
  for (int x = 1; x < 47; ++x) {
    if (x % 3 == 2) {
      continue;
    }
    // x / 3 is shared by a tassel's gold and dark gold columns, so both end together. Lengths of 7
    // to 11 rows end at row 94 at the lowest.
    const int length = 7 + hashed(x / 3, 9) % 5;
    for (int y = fringeTop; y < fringeTop + length && y < 96; ++y) {
      canvas.set(x, y, x % 3 == 0 ? cloth::gold : cloth::darkGold);
    }
  }
}

void paintLaces(Canvas& canvas) {
  canvas.area = sampleArea::laces;
  for (int k = 0; k < 4; ++k) {
    const double top = k * 12.0 + 1.0;
    // Both shadows go down first, wider and half a texel lower, so the thinner laces drawn next
    // leave a dark edge along their undersides.
    canvas.line(3.0, top + 1.0, 13.0, top + 11.0, 2.2, boot::laceShadow);
    canvas.line(13.0, top + 1.0, 3.0, top + 11.0, 2.2, boot::laceShadow);
    canvas.line(3.0, top + 0.5, 13.0, top + 10.5, 1.5, boot::lace);
    canvas.line(13.0, top + 0.5, 3.0, top + 10.5, 1.5, boot::lace);
    for (double x : {2.0, 14.0}) {
      // Eyelets come after the laces to cover their ends. The smaller bright disc sits up and to
      // the left, leaving the darker metal as a shaded rim.
      canvas.ellipse(x, top + 0.5, 1.8, 1.8, boot::metalDark);
      canvas.ellipse(x - 0.3, top + 0.2, 0.9, 0.9, boot::metal);
    }
  }
}

void paintBuckle(Canvas& canvas) {
  canvas.area = sampleArea::buckle;
  for (int y = 1; y < 23; ++y) {
    for (int x = 1; x < 31; ++x) {
      // Two by two texels are left out at each corner to round the frame; the window for the strap
      // is left out too.
      const bool corner = (x < 3 || x > 28) && (y < 3 || y > 20);
      const bool hole = x >= 8 && x < 24 && y >= 7 && y < 17;
      if (corner || hole) {
        continue;
      }
      uint8_t index = cloth::gold;
      // The lit rims are tested before the shaded ones, so a texel matching both conditions turns
      // light.
      if (x < 3 || y < 3 || (x >= 24 && x < 26 && y >= 7 && y < 17) || (y >= 17 && y < 19 && x >= 8 && x < 24)) {
        index = cloth::lightGold;  // lit outer top-left and inner bottom-right rims
      } else if (x > 28 || y > 20 || (x >= 6 && x < 8) || (y >= 5 && y < 7)) {
        index = cloth::darkGold;
      }
      canvas.set(x, y, index);
    }
  }
  canvas.fill(8, 11, 19, 13, cloth::darkGold);  // the prong
  // Relights the prong's upper row but stops one column short, so its tip and lower row stay dark.
  canvas.fill(8, 11, 18, 12, cloth::lightGold);
}

void paintEmblem(Canvas& canvas) {
  canvas.area = sampleArea::emblem;
  // Discs go from large to small, each leaving a ring of the one before. The blue disc is shifted
  // one texel up and left, so the navy ring is widest at the lower right.
  canvas.ellipse(16.0, 16.0, 15.0, 15.0, cloth::darkGold);
  canvas.ellipse(16.0, 16.0, 14.0, 14.0, cloth::gold);
  canvas.ellipse(16.0, 16.0, 11.5, 11.5, cloth::navy);
  canvas.ellipse(15.0, 15.0, 9.0, 9.0, cloth::blue);
  for (int k = 0; k < 4; ++k) {
    const double angle = k * std::numbers::pi / 2.0;
    // The arm's round end adds half its thickness: 10 + 1.5 = 11.5, just reaching the gold ring.
    // The centre disc is drawn after the loop to cover where the arms meet.
    canvas.line(16.0, 16.0, 16.0 + 10.0 * std::cos(angle), 16.0 + 10.0 * std::sin(angle), 3.0, cloth::gold);
    const double diagonal = angle + std::numbers::pi / 4.0;
    canvas.line(16.0, 16.0, 16.0 + 6.0 * std::cos(diagonal), 16.0 + 6.0 * std::sin(diagonal), 1.6, cloth::lightGold);
  }
  canvas.ellipse(16.0, 16.0, 2.5, 2.5, cloth::lightGold);
  canvas.ellipse(9.0, 9.0, 1.2, 1.2, cloth::lightBlue);
}

void paintChecks(Canvas& canvas) {
  canvas.area = sampleArea::checks;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // The pattern repeats every 16 texels both ways, so its 32-texel square joins up with copies
      // of itself.
      const bool bandX = x % 16 < 5;
      const bool bandY = y % 16 < 5;
      uint8_t index = cloth::blue;
      if (bandX && bandY) {
        index = cloth::navy;
      } else if (bandX || bandY) {
        // A single band alternates navy and blue texel by texel, a half tone between the plain
        // cloth and the solid navy crossings: at y = 8, x = 2 is navy and x = 3 blue.
        index = (x + y) % 2 == 0 ? cloth::navy : cloth::blue;
      }
      if (x % 16 == 10 || y % 16 == 10) {
        index = cloth::gold;
      }
      canvas.set(x, y, index);
    }
  }
}

std::vector<uint8_t> packed(const Canvas& canvas) {
  std::vector<uint8_t> image;
  image.reserve(canvas.texels.size() / 2);
  for (size_t k = 0; k < canvas.texels.size(); k += 2) {
    // The left texel of a pair takes the low four bits: indices 3 and 9 give 0x93. Indices must
    // stay below 16, or the left one would alter its neighbour.
    image.push_back(static_cast<uint8_t>(canvas.texels[k] | (canvas.texels[k + 1] << 4)));
  }
  return image;
}

}  // namespace

SampleTexture sampleTexture() {
  Canvas canvas;
  paintHairTips(canvas);
  paintHairTile(canvas);
  paintEye(canvas);
  paintMouth(canvas);
  paintTabard(canvas);
  paintLaces(canvas);
  paintBuckle(canvas);
  paintEmblem(canvas);
  paintChecks(canvas);

  SampleTexture texture;
  // Hair, face, cloth and boot, in that order. The painted indices get their meaning from these
  // lists: the third face colour is entry 3, the white of the eye.
  texture.palettes = {
      palette({{38, 16, 10},
               {66, 28, 16},
               {96, 42, 22},
               {126, 56, 30},
               {156, 72, 38},
               {186, 96, 52},
               {214, 128, 76},
               {236, 168, 112}}),
      palette({{36, 20, 22},
               {96, 48, 30},
               {244, 240, 236},
               {20, 70, 70},
               {40, 130, 120},
               {110, 200, 170},
               {12, 12, 16},
               {150, 48, 56},
               {200, 86, 92},
               {228, 130, 130},
               {240, 196, 166},
               {214, 158, 132},
               {240, 160, 150},
               {255, 255, 255},
               {190, 130, 130}}),
      palette({{28, 18, 26},
               {110, 20, 30},
               {168, 36, 44},
               {206, 78, 72},
               {150, 108, 28},
               {214, 170, 58},
               {250, 228, 140},
               {232, 222, 196},
               {26, 36, 86},
               {46, 80, 150},
               {110, 150, 210}}),
      palette({{36, 22, 12},
               {74, 44, 24},
               {110, 68, 38},
               {148, 98, 56},
               {222, 200, 150},
               {150, 126, 88},
               {200, 200, 210},
               {100, 100, 112}}),
  };
  // Width in units of four 4-bit texels, 16 bits each: 128 texels make 32.
  texture.unitsWide = textureSize / 4;
  texture.rows = textureSize;
  texture.image = packed(canvas);
  return texture;
}
