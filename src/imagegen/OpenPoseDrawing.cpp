// The OpenPose skeleton picture, rasterised on the processor: limbs as filled convex
// polygons traced around an ellipse one degree at a time, joints as filled discs; the hands'
// edges as thick lines and their joints and the face's points as discs, in the fixed-point
// arithmetic of the preprocessors' drawing library.

#include "imagegen/OpenPoseDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

// The limbs as pairs of COCO point indices, in drawing order; limb i takes colour i.
constexpr std::array<std::array<int, 2>, 17> limbs{{{1, 2},
                                                    {1, 5},
                                                    {2, 3},
                                                    {3, 4},
                                                    {5, 6},
                                                    {6, 7},
                                                    {1, 8},
                                                    {8, 9},
                                                    {9, 10},
                                                    {1, 11},
                                                    {11, 12},
                                                    {12, 13},
                                                    {1, 0},
                                                    {0, 14},
                                                    {14, 16},
                                                    {0, 15},
                                                    {15, 17}}};

// The preprocessors' colour table: the hue turning from red through the spectrum to rose.
constexpr std::array<std::array<uint8_t, 3>, openPosePointCount> colors{{
    {255, 0, 0},
    {255, 85, 0},
    {255, 170, 0},
    {255, 255, 0},
    {170, 255, 0},
    {85, 255, 0},
    {0, 255, 0},
    {0, 255, 85},
    {0, 255, 170},
    {0, 255, 255},
    {0, 170, 255},
    {0, 85, 255},
    {0, 0, 255},
    {85, 0, 255},
    {170, 0, 255},
    {255, 0, 255},
    {255, 0, 170},
    {255, 0, 85},
}};

constexpr int stickHalfWidth = 4;
constexpr int dotRadius = 4;
constexpr double limbDimming = 0.6;
constexpr double pi = 3.14159265358979323846;

struct Pixel {
  long x = 0;
  long y = 0;
};

struct Canvas {
  int width;
  int height;
  std::vector<uint8_t>& rgb;

  void fillSpan(long y, long x0, long x1, const std::array<uint8_t, 3>& color) {
    if (y < 0 || y >= height) return;
    x0 = std::max(x0, 0L);
    x1 = std::min(x1, static_cast<long>(width) - 1);
    for (long x = x0; x <= x1; ++x) {
      uint8_t* p = rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
      p[0] = color[0];
      p[1] = color[1];
      p[2] = color[2];
    }
  }
};

// The outline of an ellipse centred on centre with half-axes a and b, turned by angle degrees,
// one point a degree, rounded to pixels, repeats dropped.
std::vector<Pixel> ellipseOutline(Pixel centre, long a, long b, long angle) {
  const double turn = static_cast<double>(angle) * pi / 180.0;
  const double c = std::cos(turn);
  const double s = std::sin(turn);
  std::vector<Pixel> outline;
  for (int degree = 0; degree <= 360; ++degree) {
    const double t = degree * pi / 180.0;
    const double x = static_cast<double>(a) * std::cos(t);
    const double y = static_cast<double>(b) * std::sin(t);
    const Pixel p{centre.x + std::lround(x * c - y * s), centre.y + std::lround(x * s + y * c)};
    if (outline.empty() || p.x != outline.back().x || p.y != outline.back().y) outline.push_back(p);
  }
  return outline;
}

// Fills a convex polygon, its outline included: each row from the leftmost to the rightmost
// point where the outline's edges cross it.
void fillConvex(Canvas& canvas, const std::vector<Pixel>& outline, const std::array<uint8_t, 3>& color) {
  if (outline.empty()) return;
  long top = outline[0].y;
  long bottom = outline[0].y;
  for (const Pixel& p : outline) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  top = std::max(top, 0L);
  bottom = std::min(bottom, static_cast<long>(canvas.height) - 1);
  for (long y = top; y <= bottom; ++y) {
    double left = 1e300;
    double right = -1e300;
    for (size_t i = 0; i < outline.size(); ++i) {
      const Pixel& p = outline[i];
      const Pixel& q = outline[(i + 1) % outline.size()];
      if (y < std::min(p.y, q.y) || y > std::max(p.y, q.y)) continue;
      if (p.y == q.y) {
        left = std::min(left, static_cast<double>(std::min(p.x, q.x)));
        right = std::max(right, static_cast<double>(std::max(p.x, q.x)));
        continue;
      }
      const double x = static_cast<double>(p.x) +
                       static_cast<double>(y - p.y) * static_cast<double>(q.x - p.x) / static_cast<double>(q.y - p.y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
    if (left <= right) canvas.fillSpan(y, std::lround(left), std::lround(right), color);
  }
}

void fillDisc(Canvas& canvas, Pixel centre, int radius, const std::array<uint8_t, 3>& color) {
  for (long dy = -radius; dy <= radius; ++dy) {
    long half = 0;
    while ((half + 1) * (half + 1) + dy * dy <= radius * radius + radius) ++half;
    canvas.fillSpan(centre.y + dy, centre.x - half, centre.x + half, color);
  }
}

bool shown(const Keypoint& k) { return k.confidence > 0.0; }

// A limb's colour as the preprocessors dim the limbs once all are drawn: a limb covers what is
// under it, so its pixels take the dimmed colour as it is drawn, without a pass over the
// picture.
std::array<uint8_t, 3> dimmed(const std::array<uint8_t, 3>& color) {
  std::array<uint8_t, 3> result{};
  for (size_t c = 0; c < 3; ++c) result[c] = static_cast<uint8_t>(color[c] * limbDimming);
  return result;
}

void drawBody(const OpenPoseKeypoints& points, Canvas& canvas) {
  for (size_t i = 0; i < limbs.size(); ++i) {
    const Keypoint& a = points[static_cast<size_t>(limbs[i][0])];
    const Keypoint& b = points[static_cast<size_t>(limbs[i][1])];
    if (!shown(a) || !shown(b)) continue;
    // Pixel positions, the centre and the angle are truncated to whole numbers as the
    // preprocessors do.
    const Pixel centre{static_cast<long>((a.x + b.x) * 0.5), static_cast<long>((a.y + b.y) * 0.5)};
    const double length = std::hypot(a.x - b.x, a.y - b.y);
    const auto angle = static_cast<long>(std::atan2(a.y - b.y, a.x - b.x) * 180.0 / pi);
    fillConvex(canvas, ellipseOutline(centre, static_cast<long>(length / 2.0), stickHalfWidth, angle),
               dimmed(colors[i]));
  }
  for (size_t i = 0; i < points.size(); ++i) {
    if (!shown(points[i])) continue;
    fillDisc(canvas, {static_cast<long>(points[i].x), static_cast<long>(points[i].y)}, dotRadius, colors[i]);
  }
}

// Points with 16 fractional bits, as the drawing library keeps its subpixel coordinates.
constexpr int fractionBits = 16;
constexpr int64_t fixedOne = int64_t{1} << fractionBits;
constexpr int64_t fixedHalf = fixedOne >> 1;

struct FixedPoint {
  int64_t x = 0;
  int64_t y = 0;
};

int64_t wholePixel(int64_t fixed) { return (fixed + fixedHalf) >> fractionBits; }

void plot(Canvas& canvas, int64_t x, int64_t y, const std::array<uint8_t, 3>& color) {
  if (x >= 0 && x < canvas.width)
    canvas.fillSpan(static_cast<long>(y), static_cast<long>(x), static_cast<long>(x), color);
}

// A line one pixel wide from a to b, a pixel at each step along its longer axis: the end b
// rounded, then from a (a half pixel on) one step at a time with the other coordinate advanced
// by the slope in fixed point.
void drawThinLine(Canvas& canvas, FixedPoint a, FixedPoint b, const std::array<uint8_t, 3>& color) {
  const bool alongX = std::llabs(b.x - a.x) > std::llabs(b.y - a.y);
  if ((alongX && b.x < a.x) || (!alongX && b.y < a.y)) std::swap(a, b);
  const int64_t longer = alongX ? b.x - a.x : b.y - a.y;
  const int64_t step = (alongX ? b.y - a.y : b.x - a.x) * fixedOne / (longer | 1);
  int64_t count = longer >> fractionBits;
  a.x += fixedHalf;
  a.y += fixedHalf;
  plot(canvas, wholePixel(b.x), wholePixel(b.y), color);
  if (alongX) {
    for (int64_t x = a.x >> fractionBits; count >= 0; --count, ++x, a.y += step)
      plot(canvas, x, a.y >> fractionBits, color);
    return;
  }
  for (int64_t y = a.y >> fractionBits; count >= 0; --count, ++y, a.x += step)
    plot(canvas, a.x >> fractionBits, y, color);
}

// One side of a convex polygon being filled: the corner it leaves, the row it ends at, and its
// x in fixed point on the current row with its change per row.
struct FillEdge {
  size_t corner = 0;
  size_t turn = 1;  // added to the corner index to go along this side's way round
  int64_t x = -fixedOne;
  int64_t slope = 0;
  int64_t endRow = 0;
};

// Fills the convex polygon with the given fixed-point corners, its outline drawn first: rows
// from the top corner down, each from the left side's x to the right side's, both rounded to
// the nearest pixel, the sides followed both ways round from the top corner.
void fillFixedConvex(Canvas& canvas, const std::vector<FixedPoint>& corners, const std::array<uint8_t, 3>& color) {
  const size_t n = corners.size();
  int64_t xmin = corners[0].x, xmax = corners[0].x, ymin = corners[0].y, ymax = corners[0].y;
  size_t top = 0;
  for (size_t i = 0; i < n; ++i) {
    drawThinLine(canvas, corners[(i + n - 1) % n], corners[i], color);
    if (corners[i].y < ymin) {
      ymin = corners[i].y;
      top = i;
    }
    ymax = std::max(ymax, corners[i].y);
    xmax = std::max(xmax, corners[i].x);
    xmin = std::min(xmin, corners[i].x);
  }
  const int64_t firstRow = wholePixel(ymin);
  int64_t lastRow = wholePixel(ymax);
  if (n < 3 || wholePixel(xmax) < 0 || lastRow < 0 || wholePixel(xmin) >= canvas.width || firstRow >= canvas.height)
    return;
  lastRow = std::min<int64_t>(lastRow, canvas.height - 1);
  std::array<FillEdge, 2> sides{};
  sides[0].corner = sides[1].corner = top;
  sides[1].turn = n - 1;
  sides[0].endRow = sides[1].endRow = firstRow;
  // Sides still to take up, over both ways round; none left ends the fill.
  auto sidesLeft = static_cast<int64_t>(n);
  for (int64_t y = firstRow; y <= lastRow; ++y) {
    for (FillEdge& side : sides) {
      if (y < side.endRow) continue;
      size_t from = side.corner;
      size_t to = (from + side.turn) % n;
      while (sidesLeft-- > 0) {
        const int64_t endRow = wholePixel(corners[to].y);
        if (endRow > y) {
          side.endRow = endRow;
          side.slope = ((corners[to].x - corners[from].x) * 2 + (endRow - y)) / (2 * (endRow - y));
          side.x = corners[from].x;
          side.corner = to;
          break;
        }
        from = to;
        to = (to + side.turn) % n;
      }
    }
    if (sidesLeft < 0) return;
    if (y >= 0) {
      const bool firstLeft = sides[0].x <= sides[1].x;
      canvas.fillSpan(static_cast<long>(y), static_cast<long>(wholePixel(sides[firstLeft ? 0 : 1].x)),
                      static_cast<long>(wholePixel(sides[firstLeft ? 1 : 0].x)), color);
    }
    sides[0].x += sides[0].slope;
    sides[1].x += sides[1].slope;
  }
}

// A filled disc as the drawing library's own circle: the midpoint walk over an eighth of the
// circle, each step filling the rows it reaches in all eight octants.
void fillMidpointDisc(Canvas& canvas, Pixel centre, long radius, const std::array<uint8_t, 3>& color) {
  long error = 0;
  long dx = radius;
  long dy = 0;
  long plus = 1;
  long minus = 2 * radius - 1;
  while (dx >= dy) {
    canvas.fillSpan(centre.y - dy, centre.x - dx, centre.x + dx, color);
    canvas.fillSpan(centre.y + dy, centre.x - dx, centre.x + dx, color);
    canvas.fillSpan(centre.y - dx, centre.x - dy, centre.x + dy, color);
    canvas.fillSpan(centre.y + dx, centre.x - dy, centre.x + dy, color);
    ++dy;
    error += plus;
    plus += 2;
    if (error > 0) {
      error -= minus;
      --dx;
      minus -= 2;
    }
  }
}

// A line between two pixels 2 pixels thick: a band a pixel either side of the line, its ends
// capped with discs of radius 1.
void drawThickLine(Canvas& canvas, Pixel a, Pixel b, const std::array<uint8_t, 3>& color) {
  const FixedPoint p{a.x * fixedOne, a.y * fixedOne};
  const FixedPoint q{b.x * fixedOne, b.y * fixedOne};
  const auto across = static_cast<double>(b.y - a.y);
  const auto along = static_cast<double>(a.x - b.x);
  const double lengthSquared = across * across + along * along;
  if (lengthSquared > 0.0) {
    const double reach = static_cast<double>(fixedOne) / std::sqrt(lengthSquared);
    const FixedPoint d{std::llrint(across * reach), std::llrint(along * reach)};
    fillFixedConvex(canvas,
                    {{p.x + d.x, p.y + d.y}, {p.x - d.x, p.y - d.y}, {q.x - d.x, q.y - d.y}, {q.x + d.x, q.y + d.y}},
                    color);
  }
  fillMidpointDisc(canvas, a, 1, color);
  fillMidpointDisc(canvas, b, 1, color);
}

// The hand's edges as pairs of its point indices, in drawing order: each finger from the wrist
// out, thumb first.
constexpr int handEdgeCount = 20;

std::array<int, 2> handEdge(int edge) {
  const bool firstOfFinger = edge % 4 == 0;
  return {firstOfFinger ? 0 : edge, edge + 1};
}

// Hue h (0 up to 1) at full saturation and value, as red, green and blue from 0 to 255 rounded
// to the nearest (half to even), as the preprocessors turn their edge hues into colours.
std::array<uint8_t, 3> fullHue(double h) {
  const double sixths = h * 6.0;
  const auto sector = static_cast<int>(sixths);
  const double f = sixths - sector;
  const double rising = 1.0 - (1.0 - f);
  const double falling = 1.0 - f;
  std::array<double, 3> rgb{};
  switch (sector % 6) {
    case 0: rgb = {1.0, rising, 0.0}; break;
    case 1: rgb = {falling, 1.0, 0.0}; break;
    case 2: rgb = {0.0, 1.0, rising}; break;
    case 3: rgb = {0.0, falling, 1.0}; break;
    case 4: rgb = {rising, 0.0, 1.0}; break;
    default: rgb = {1.0, 0.0, falling}; break;
  }
  std::array<uint8_t, 3> bytes{};
  for (size_t c = 0; c < 3; ++c) bytes[c] = static_cast<uint8_t>(std::nearbyint(rgb[c] * 255.0));
  return bytes;
}

constexpr std::array<uint8_t, 3> handDotColor{0, 0, 255};
constexpr std::array<uint8_t, 3> faceDotColor{255, 255, 255};
constexpr int handDotRadius = 4;
constexpr int faceDotRadius = 3;

// Where a hand's or the face's point is drawn: its pixel, truncated as the preprocessors do;
// false for a point not found or less than a pixel in from the left or top edge.
bool drawnAt(const Keypoint& k, Pixel& pixel) {
  pixel = {static_cast<long>(k.x), static_cast<long>(k.y)};
  return shown(k) && pixel.x > 0 && pixel.y > 0;
}

void drawHand(const HandKeypoints& points, Canvas& canvas) {
  for (int edge = 0; edge < handEdgeCount; ++edge) {
    const std::array<int, 2> ends = handEdge(edge);
    Pixel a;
    Pixel b;
    if (!drawnAt(points[static_cast<size_t>(ends[0])], a) || !drawnAt(points[static_cast<size_t>(ends[1])], b))
      continue;
    drawThickLine(canvas, a, b, fullHue(static_cast<double>(edge) / handEdgeCount));
  }
  for (const Keypoint& k : points) {
    Pixel p;
    if (drawnAt(k, p)) fillMidpointDisc(canvas, p, handDotRadius, handDotColor);
  }
}

void drawFace(const FaceKeypoints& points, Canvas& canvas) {
  for (const Keypoint& k : points) {
    Pixel p;
    if (drawnAt(k, p)) fillMidpointDisc(canvas, p, faceDotRadius, faceDotColor);
  }
}

}  // namespace

void drawOpenPose(const std::vector<OpenPosePerson>& people, OpenPoseParts parts, int width, int height,
                  std::vector<uint8_t>& rgb) {
  rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
  Canvas canvas{width, height, rgb};
  for (const OpenPosePerson& person : people) {
    drawBody(person.body, canvas);
    if (parts == OpenPoseParts::Body) continue;
    drawHand(person.leftHand, canvas);
    drawHand(person.rightHand, canvas);
    if (parts == OpenPoseParts::Full) drawFace(person.face, canvas);
  }
}
