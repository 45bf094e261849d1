// The OpenPose skeleton picture, rasterised on the processor: limbs as filled convex
// polygons traced around an ellipse one degree at a time, joints as filled discs.

#include "imagegen/OpenPoseDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>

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

void drawPerson(const OpenPoseKeypoints& points, Canvas& canvas) {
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

}  // namespace

void drawOpenPose(const std::vector<OpenPoseKeypoints>& people, int width, int height, std::vector<uint8_t>& rgb) {
  rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
  Canvas canvas{width, height, rgb};
  for (const OpenPoseKeypoints& points : people) drawPerson(points, canvas);
}
