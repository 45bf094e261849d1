// A mean human face in OpenPose's 70-point order, and its fit to a character's face points.

#include "imagegen/FaceTemplate.h"

#include <cmath>

namespace {

// The mean face in millimetres: x toward the face's left, y up, z forward, from the point
// halfway between the eyes' centres (63 mm apart) on the eyes' surface.
constexpr std::array<std::array<double, 3>, facePointCount> meanFace{{
    // jaw, from the right temple round the chin to the left
    {-70, -5, -30},
    {-69, -22, -28},
    {-67, -39, -25},
    {-63, -55, -20},
    {-57, -70, -13},
    {-48, -83, -6},
    {-36, -94, 0},
    {-20, -102, 6},
    {0, -105, 10},
    {20, -102, 6},
    {36, -94, 0},
    {48, -83, -6},
    {57, -70, -13},
    {63, -55, -20},
    {67, -39, -25},
    {69, -22, -28},
    {70, -5, -30},
    // right brow, outer end to inner; left brow, inner end to outer
    {-58, 14, -14},
    {-48, 22, -4},
    {-36, 25, 2},
    {-24, 24, 5},
    {-12, 20, 6},
    {12, 20, 6},
    {24, 24, 5},
    {36, 25, 2},
    {48, 22, -4},
    {58, 14, -14},
    // the nose's bridge down to its tip, then its base from right to left
    {0, 0, 10},
    {0, -12, 16},
    {0, -24, 22},
    {0, -36, 30},
    {-14, -44, 10},
    {-7, -46, 14},
    {0, -47, 16},
    {7, -46, 14},
    {14, -44, 10},
    // right eye from its outer corner over the upper lid and back under; left eye from its
    // inner corner the same way round
    {-46, 0, -8},
    {-36, 4, -2},
    {-26, 4, -2},
    {-16, 0, -4},
    {-26, -4, -2},
    {-36, -4, -2},
    {16, 0, -4},
    {26, 4, -2},
    {36, 4, -2},
    {46, 0, -8},
    {36, -4, -2},
    {26, -4, -2},
    // the lips' outline from the right corner over the upper lip and back under the lower
    {-25, -68, 4},
    {-15, -62, 12},
    {-6, -60, 16},
    {0, -61, 17},
    {6, -60, 16},
    {15, -62, 12},
    {25, -68, 4},
    {15, -75, 10},
    {6, -78, 14},
    {0, -79, 15},
    {-6, -78, 14},
    {-15, -75, 10},
    // between the lips, from the right corner the same way round
    {-20, -68, 6},
    {-7, -66, 13},
    {0, -66, 14},
    {7, -66, 13},
    {20, -68, 6},
    {7, -70, 13},
    {0, -70, 14},
    {-7, -70, 13},
    // the pupils, right and left
    {-31.5, 0, 2},
    {31.5, 0, 2},
}};

// The depths of the five points the depth fit matches on the mean face, in FacePoints' order:
// the nose's tip, the eyes' centres, the ears.
constexpr std::array<double, 5> meanAnchorDepths{30.0, 0.0, 0.0, -80.0, -80.0};

constexpr double meanEyeSpacing = 63.0;

// The unit vector along v, or none when v has no usable length beside scale.
std::optional<Vector3> unit(const Vector3& v, double scale) {
  const double length = v.length();
  if (!(length > 1e-9 * scale) || !std::isfinite(length)) return std::nullopt;
  return v * (1.0 / length);
}

struct AxisFit {
  double stretch = 1.0;
  double shift = 0.0;
};

// The stretch and shift along one axis that best map the mean face's coordinates of some
// points onto the character's (least squares); a stretch that is not positive falls back to
// fallbackStretch with the shift that matches the means, and a shift that is not finite to 0.
AxisFit fitAxis(const std::array<double, 5>& mean, const std::array<double, 5>& target, double fallbackStretch) {
  constexpr double share = 1.0 / 5.0;
  double meanOfMean = 0.0;
  double meanOfTarget = 0.0;
  for (size_t i = 0; i < mean.size(); ++i) {
    meanOfMean += mean[i] * share;
    meanOfTarget += target[i] * share;
  }
  double covariance = 0.0;
  double variance = 0.0;
  for (size_t i = 0; i < mean.size(); ++i) {
    covariance += (mean[i] - meanOfMean) * (target[i] - meanOfTarget);
    variance += (mean[i] - meanOfMean) * (mean[i] - meanOfMean);
  }
  AxisFit fit;
  fit.stretch = variance > 0.0 && covariance > 0.0 ? covariance / variance : fallbackStretch;
  fit.shift = meanOfTarget - fit.stretch * meanOfMean;
  if (!std::isfinite(fit.shift)) fit.shift = 0.0;
  return fit;
}

}  // namespace

std::optional<std::array<Vector3, facePointCount>> fitFaceTemplate(const FacePoints& face) {
  const Vector3 centre = (face.rightEye + face.leftEye) * 0.5;
  const double spacing = (face.leftEye - face.rightEye).length();
  // Up is the head's own; left is the eyes' direction square to it.
  const Vector3 up{0.0, 0.0, 1.0};
  const Vector3 across = face.leftEye - face.rightEye;
  const std::optional<Vector3> left = unit(across - up * across.dot(up), spacing);
  if (!left || !(spacing > 0.0)) return std::nullopt;
  const Vector3 front = left->cross(up);
  // Across and up by the eyes' spacing alone: the ears are found on whatever the head wears at
  // its sides (hair, a hood), the eyes on the face itself.
  const double stretch = spacing / meanEyeSpacing;
  const std::array<Vector3, 5> anchors{face.nose, face.rightEye, face.leftEye, face.rightEar, face.leftEar};
  std::array<double, 5> depth{};
  for (size_t i = 0; i < anchors.size(); ++i) depth[i] = (anchors[i] - centre).dot(front);
  const AxisFit inDepth = fitAxis(meanAnchorDepths, depth, stretch);
  std::array<Vector3, facePointCount> points{};
  for (size_t p = 0; p < points.size(); ++p) {
    const std::array<double, 3>& m = meanFace[p];
    points[p] =
        centre + *left * (stretch * m[0]) + up * (stretch * m[1]) + front * (inDepth.stretch * m[2] + inDepth.shift);
  }
  return points;
}
