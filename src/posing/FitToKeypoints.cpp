// A human character fitted to one person's image points: a damped Gauss-Newton (Levenberg-
// Marquardt) descent on the points' distances in pixels, with the joint limits as steep
// penalties and a light pull toward the rest pose, started from several camera turns about the
// torso and kept from the one that ends nearest. One picture leaves each limb segment two
// depths (toward the camera or away) that land exactly on its points: every limb's four
// readings, bent the way its hinge bends, are weighed by the same measure and the cheapest
// descended from.

#include "posing/FitToKeypoints.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "model/BoneRoles.h"
#include "model/Model.h"
#include "posing/Directions.h"
#include "model/HumanSkeleton.h"
#include "posing/HandFit.h"
#include "posing/JointLimits.h"
#include "posing/SmallSystem.h"
#include "posing/TurnVectors.h"
#include "posing/UnitQuaternion.h"

namespace {

// The bones the fit turns, by role and side; every other bone stays at rest.
constexpr std::array<std::pair<BoneRole, BodySide>, 13> fittedRoles{{
    {BoneRole::Hip, BodySide::Middle},
    {BoneRole::Torso, BodySide::Middle},
    {BoneRole::Head, BodySide::Middle},
    {BoneRole::Clavicle, BodySide::Left},
    {BoneRole::Clavicle, BodySide::Right},
    {BoneRole::UpperArm, BodySide::Left},
    {BoneRole::UpperArm, BodySide::Right},
    {BoneRole::LowerArm, BodySide::Left},
    {BoneRole::LowerArm, BodySide::Right},
    {BoneRole::UpperLeg, BodySide::Left},
    {BoneRole::UpperLeg, BodySide::Right},
    {BoneRole::LowerLeg, BodySide::Left},
    {BoneRole::LowerLeg, BodySide::Right},
}};

// The camera's parameters come first: yaw and pitch (degrees), then the model's offset from
// the camera's pivot (scene units: x and y the placement, z the distance).
constexpr int cameraParameters = 5;
constexpr int maxParameters = cameraParameters + 3 * static_cast<int>(fittedRoles.size());
constexpr int maxResiduals = 2 * openPosePointCount + maxParameters + static_cast<int>(fittedRoles.size()) + 1;

// The weight of a joint's turn beyond its limit, in pixels per radian, and of a turn from rest.
constexpr double limitWeight = 400.0;
constexpr double restWeightPerImageHeight = 1.0 / 256.0;
// A knee's or an elbow's bend from rest weighs half what a swing or a turn of the body does: a
// body bends its knees and elbows more readily than it swings its limbs or bends its spine, so
// where a picture leaves it open a limb bent at its hinge is read before one swung off rest.
constexpr double hingeRestShare = 0.5;

// One bone the fit turns: a hinge by its bend from rest about its axis, any other joint by a
// turn vector (radians, in its parent's frame) applied to its rest orientation.
struct FittedBone {
  int index = 0;
  JointLimit limit;
  int first = 0;  // its first parameter
  bool hinge = false;
};

// The points a fit reads, and what stays fixed while it runs.
struct Problem {
  const Model* model = nullptr;
  FacePoints face;
  ViewImage image;
  Matrix4 projection;
  std::vector<FittedBone> bones;
  std::array<Keypoint, openPosePointCount> points{};
  std::array<bool, openPosePointCount> used{};  // the points the residuals count
  std::vector<Quaternion> rest;
  int parameterCount = 0;
  double restWeight = 1.0;
};

using Parameters = std::array<double, maxParameters>;
using Residuals = std::array<double, maxResiduals>;

// The orientation the parameters give a fitted bone.
Quaternion fittedOrientation(const Problem& problem, const FittedBone& bone, const Parameters& p) {
  const Quaternion& rest = problem.rest[static_cast<size_t>(bone.index)];
  const double* q = &p[static_cast<size_t>(bone.first)];
  if (bone.hinge) return unitOrIdentity(Quaternion::axisAngle(bone.limit.hingeAxis, q[0]) * rest);
  return unitOrIdentity(turnVector(q[0], q[1], q[2]) * rest);
}

// Every bone's orientation under the parameters.
void orientationsOf(const Problem& problem, const Parameters& p, std::vector<Quaternion>& orientations) {
  orientations = problem.rest;
  for (const FittedBone& bone : problem.bones)
    orientations[static_cast<size_t>(bone.index)] = fittedOrientation(problem, bone, p);
}

// Each bone's turn in the model's frame and its joint (the model's origin at the placement's
// origin) under orientations.
struct PoseFrames {
  std::array<Quaternion, humanBoneCount> world{};
  std::array<Vector3, humanBoneCount> joint{};
};

PoseFrames poseFrames(const Model& model, const std::vector<Quaternion>& orientations) {
  PoseFrames frames;
  std::array<Vector3, humanBoneCount> tip{};
  for (size_t i = 0; i < humanBoneCount; ++i) {
    const Bone& bone = model.bones[i];
    const int parent = boneRoles[i].parent;
    const Quaternion& own = orientations[i];
    frames.world[i] = parent >= 0 ? frames.world[static_cast<size_t>(parent)] * own : own;
    if (parent < 0) {
      frames.joint[i] = Vector3{};
    } else if (bone.jointOffset) {
      const auto p = static_cast<size_t>(parent);
      frames.joint[i] = frames.joint[p] + frames.world[p].rotate(*bone.jointOffset * model.bones[p].scale);
    } else {
      frames.joint[i] = tip[static_cast<size_t>(parent)];
    }
    tip[i] = frames.joint[i] + frames.world[i].rotate({0.0, 0.0, bone.length * bone.scale});
  }
  return frames;
}

// The 18 points in the model's frame under orientations.
std::array<Vector3, openPosePointCount> scenePoints(const Problem& problem,
                                                    const std::vector<Quaternion>& orientations) {
  const Model& model = *problem.model;
  const PoseFrames frames = poseFrames(model, orientations);
  std::array<Vector3, openPosePointCount> points{};
  for (const JointPoint& j : openPoseJoints) {
    points[static_cast<size_t>(j.point)] = frames.joint[static_cast<size_t>(boneWithRole(j.role, j.side))];
  }
  const size_t head = static_cast<size_t>(boneWithRole(BoneRole::Head));
  const double scale = model.bones[head].scale;
  const auto onHead = [&](const Vector3& p) { return frames.joint[head] + frames.world[head].rotate(p * scale); };
  points[static_cast<size_t>(OpenPosePoint::Nose)] = onHead(problem.face.nose);
  points[static_cast<size_t>(OpenPosePoint::RightEye)] = onHead(problem.face.rightEye);
  points[static_cast<size_t>(OpenPosePoint::LeftEye)] = onHead(problem.face.leftEye);
  points[static_cast<size_t>(OpenPosePoint::RightEar)] = onHead(problem.face.rightEar);
  points[static_cast<size_t>(OpenPosePoint::LeftEar)] = onHead(problem.face.leftEar);
  return points;
}

ViewCamera cameraOf(const Parameters& p) { return {p[0], p[1], p[4]}; }
Vector3 placementOf(const Parameters& p) { return {p[2], p[3], 0.0}; }

// The image point of each used point under the parameters; false for a point the camera does
// not see.
struct Projected {
  std::array<double, openPosePointCount> x{};
  std::array<double, openPosePointCount> y{};
  std::array<bool, openPosePointCount> seen{};
};

Projected project(const Problem& problem, const Parameters& p, std::vector<Quaternion>& orientations) {
  orientationsOf(problem, p, orientations);
  const std::array<Vector3, openPosePointCount> points = scenePoints(problem, orientations);
  const Matrix4 view = viewMatrix(cameraOf(p));
  const Vector3 placement = placementOf(p);
  Projected projected;
  for (size_t i = 0; i < points.size(); ++i) {
    if (problem.used[i]) {
      projected.seen[i] =
          projectPoint(view, problem.projection, problem.image, points[i] + placement, projected.x[i], projected.y[i]);
    }
  }
  return projected;
}

// How far a bone's orientation lies outside its limit: twice the vector part of the turn from
// the nearest orientation within it (the sine of half the angle, smooth at the limit).
double beyondLimit(const JointLimit& limit, const Quaternion& orientation) {
  if (limit.range.kind == JointKind::Free) return 0.0;
  Quaternion off = limitedOrientation(limit, orientation).conjugate() * orientation;
  if (off.w < 0.0) off = Quaternion(-off.x, -off.y, -off.z, -off.w);
  return 2.0 * off.v().length();
}

// The residuals of the parameters (the point distances in pixels, the limit penalties, the pull
// toward rest) and their count; a point the camera does not see counts as far off.
int residuals(const Problem& problem, const Parameters& p, int active, Residuals& r,
              std::vector<Quaternion>& orientations) {
  constexpr double unseen = 1e4;
  const Projected projected = project(problem, p, orientations);
  int n = 0;
  for (size_t i = 0; i < problem.points.size(); ++i) {
    if (!problem.used[i]) continue;
    const double weight = std::min(problem.points[i].confidence, 1.0);
    r[static_cast<size_t>(n++)] = projected.seen[i] ? weight * (projected.x[i] - problem.points[i].x) : unseen;
    r[static_cast<size_t>(n++)] = projected.seen[i] ? weight * (projected.y[i] - problem.points[i].y) : unseen;
  }
  for (const FittedBone& bone : problem.bones) {
    if (bone.first >= active) continue;
    r[static_cast<size_t>(n++)] = limitWeight * beyondLimit(bone.limit, orientations[static_cast<size_t>(bone.index)]);
    for (int k = 0; k < (bone.hinge ? 1 : 3); ++k)
      r[static_cast<size_t>(n++)] =
          (bone.hinge ? hingeRestShare : 1.0) * problem.restWeight * p[static_cast<size_t>(bone.first + k)];
  }
  r[static_cast<size_t>(n++)] =
      problem.restWeight * p[1] * degreesToRadians;  // a level camera, the body taking the tilt
  return n;
}

double sumOfSquares(const Residuals& r, int n) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += r[static_cast<size_t>(i)] * r[static_cast<size_t>(i)];
  return std::isfinite(sum) ? sum : std::numeric_limits<double>::max();
}

// Levenberg-Marquardt on the first active parameters, from p; returns the cost it ends at.
double descend(const Problem& problem, Parameters& p, int active, int iterations) {
  std::vector<Quaternion> orientations;
  Residuals r{};
  const int m = residuals(problem, p, active, r, orientations);
  double cost = sumOfSquares(r, m);
  std::vector<Residuals> jacobian(static_cast<size_t>(active));
  double damping = 1e-3;
  for (int iteration = 0; iteration < iterations; ++iteration) {
    for (int j = 0; j < active; ++j) {
      Parameters moved = p;
      const double step = 1e-6 * std::max(1.0, std::fabs(p[static_cast<size_t>(j)]));
      moved[static_cast<size_t>(j)] += step;
      Residuals& column = jacobian[static_cast<size_t>(j)];
      residuals(problem, moved, active, column, orientations);
      for (int i = 0; i < m; ++i)
        column[static_cast<size_t>(i)] = (column[static_cast<size_t>(i)] - r[static_cast<size_t>(i)]) / step;
    }
    std::array<double, maxParameters * maxParameters> normal{};
    std::array<double, maxParameters> gradient{};
    for (int a = 0; a < active; ++a) {
      const Residuals& ja = jacobian[static_cast<size_t>(a)];
      for (int b = 0; b <= a; ++b) {
        const Residuals& jb = jacobian[static_cast<size_t>(b)];
        double s = 0.0;
        for (int i = 0; i < m; ++i) s += ja[static_cast<size_t>(i)] * jb[static_cast<size_t>(i)];
        normal[static_cast<size_t>(a * active + b)] = s;
        normal[static_cast<size_t>(b * active + a)] = s;
      }
      double g = 0.0;
      for (int i = 0; i < m; ++i) g += ja[static_cast<size_t>(i)] * r[static_cast<size_t>(i)];
      gradient[static_cast<size_t>(a)] = -g;
    }
    bool improved = false;
    for (int attempt = 0; attempt < 10 && !improved; ++attempt) {
      std::array<double, maxParameters* maxParameters> a = normal;
      std::array<double, maxParameters> step = gradient;
      for (int k = 0; k < active; ++k) a[static_cast<size_t>(k * active + k)] *= 1.0 + damping;
      for (int k = 0; k < active; ++k) a[static_cast<size_t>(k * active + k)] += 1e-12;
      if (solveSystem(a, step, active)) {
        Parameters tried = p;
        for (int k = 0; k < active; ++k) tried[static_cast<size_t>(k)] += step[static_cast<size_t>(k)];
        Residuals triedResiduals{};
        residuals(problem, tried, active, triedResiduals, orientations);
        const double triedCost = sumOfSquares(triedResiduals, m);
        if (triedCost < cost) {
          improved = true;
          const double gain = cost - triedCost;
          p = tried;
          r = triedResiduals;
          cost = triedCost;
          damping = std::max(damping / 3.0, 1e-9);
          if (gain < 1e-6 * cost + 1e-9) return cost;
          break;
        }
      }
      damping *= 4.0;
    }
    if (!improved) break;
  }
  return cost;
}

Vector3 midpoint(const Vector3& a, const Vector3& b) { return (a + b) * 0.5; }

// A start for the camera turned by yaw: the model's offset from the pivot that puts its rest
// torso's middle on the torso's image middle at the depth the torso's image height gives.
Parameters cameraStart(const Problem& problem, double yaw) {
  std::vector<Quaternion> orientations = problem.rest;
  const std::array<Vector3, openPosePointCount> rest = scenePoints(problem, orientations);
  const auto at = [&](OpenPosePoint point) { return rest[static_cast<size_t>(point)]; };
  const auto image = [&](OpenPosePoint point) {
    const Keypoint& k = problem.points[static_cast<size_t>(point)];
    return Vector3(k.x, k.y, 0.0);
  };
  const Vector3 shoulders3 = midpoint(at(OpenPosePoint::LeftShoulder), at(OpenPosePoint::RightShoulder));
  const Vector3 hips3 = midpoint(at(OpenPosePoint::LeftHip), at(OpenPosePoint::RightHip));
  const Vector3 shoulders2 = midpoint(image(OpenPosePoint::LeftShoulder), image(OpenPosePoint::RightShoulder));
  const Vector3 hips2 = midpoint(image(OpenPosePoint::LeftHip), image(OpenPosePoint::RightHip));
  const double focal = problem.image.height * 0.5 / std::tan(problem.image.fieldOfView * 0.5 * degreesToRadians);
  const double height2 = std::max((shoulders2 - hips2).length(), 1.0);
  const double depth = focal * (shoulders3 - hips3).length() / height2;
  const Vector3 centre2 = midpoint(shoulders2, hips2);
  // The torso's middle in eye coordinates (scene units), then back through the turn and the mirror.
  const double eyeX = (centre2.x + 0.5 - problem.image.width * 0.5) * depth / focal;
  const double eyeY = -(centre2.y + 0.5 - problem.image.height * 0.5) * depth / focal;
  const double eyeZ = 1280.0 - depth;
  const double c = std::cos(yaw * degreesToRadians);
  const double s = std::sin(yaw * degreesToRadians);
  const Vector3 unturned{c * eyeX - s * eyeZ, eyeY, s * eyeX + c * eyeZ};
  const Vector3 offset = Vector3(unturned.x, -unturned.y, -unturned.z) - midpoint(shoulders3, hips3);
  Parameters p{};
  p[0] = yaw;
  p[2] = offset.x;
  p[3] = offset.y;
  p[4] = offset.z;
  return p;
}

// The parameters with the fitted swing bone turned so that its direction leans the other way
// along the camera's axis: the same picture to first order, the other reading of its depth.
Parameters depthFlipped(const Problem& problem, const Parameters& p, const FittedBone& bone) {
  std::vector<Quaternion> orientations;
  orientationsOf(problem, p, orientations);
  const PoseFrames frames = poseFrames(*problem.model, orientations);
  const size_t index = static_cast<size_t>(bone.index);
  const Matrix4 view = viewMatrix(cameraOf(p));
  const Vector3 direction = frames.world[index].rotate({0.0, 0.0, 1.0});
  // The view's turn (its linear part at unit scale) and its transpose.
  const auto row = [&](int r) { return Vector3(view.m[r], view.m[4 + r], view.m[8 + r]).normalized(); };
  const Vector3 eye{row(0).dot(direction), row(1).dot(direction), -row(2).dot(direction)};
  const Vector3 flipped = row(0) * eye.x + row(1) * eye.y + row(2) * eye.z;
  const Quaternion parentWorld = frames.world[index] * orientations[index].conjugate();
  const Vector3 from = parentWorld.conjugate().rotate(direction);
  const Vector3 to = parentWorld.conjugate().rotate(flipped);
  const Quaternion turned = unitOrIdentity(turnBetween(from, to) * orientations[index]);
  const Vector3 v = turnVectorOf(turned * problem.rest[index].conjugate());
  Parameters out = p;
  out[static_cast<size_t>(bone.first)] = v.x;
  out[static_cast<size_t>(bone.first + 1)] = v.y;
  out[static_cast<size_t>(bone.first + 2)] = v.z;
  return out;
}

// A limb of two fitted bones, a swinging upper one and a hinged lower one, with the image
// points at its joint, at its bend and at its end.
struct Limb {
  BoneRole upper;
  BoneRole lower;
  BodySide side;
  OpenPosePoint middle;
  OpenPosePoint end;
};

constexpr std::array<Limb, 4> limbs{{
    {BoneRole::UpperArm, BoneRole::LowerArm, BodySide::Left, OpenPosePoint::LeftElbow, OpenPosePoint::LeftWrist},
    {BoneRole::UpperArm, BoneRole::LowerArm, BodySide::Right, OpenPosePoint::RightElbow, OpenPosePoint::RightWrist},
    {BoneRole::UpperLeg, BoneRole::LowerLeg, BodySide::Left, OpenPosePoint::LeftKnee, OpenPosePoint::LeftAnkle},
    {BoneRole::UpperLeg, BoneRole::LowerLeg, BodySide::Right, OpenPosePoint::RightKnee, OpenPosePoint::RightAnkle},
}};

const FittedBone* fittedBone(const Problem& problem, int index) {
  for (const FittedBone& bone : problem.bones) {
    if (bone.index == index) return &bone;
  }
  return nullptr;
}

// The two points at length from centre on the ray, the nearer first: the two depths one image
// point leaves a segment from centre. A ray that passes farther off gives the point of the
// sphere nearest to it twice.
std::array<Vector3, 2> pointsOnRay(const SceneRay& ray, const Vector3& centre, double length) {
  const Vector3 closest = ray.origin + ray.direction * (centre - ray.origin).dot(ray.direction);
  const Vector3 off = closest - centre;
  const double left = length * length - off.dot(off);
  if (!(left > 0.0)) {
    const Vector3 nearest = centre + unitOr(off, ray.direction * -1.0) * length;
    return {nearest, nearest};
  }
  const double half = std::sqrt(left);
  return {closest - ray.direction * half, closest + ray.direction * half};
}

// The parameters with the limb's upper bone pointing along the unit upper and its lower bone
// along the unit lower, bent the way the hinge bends: the upper bone's twist puts the lower one
// in the hinge's plane. A straight limb keeps the twist it has.
void setLimb(const Problem& problem, const PoseFrames& frames, const std::vector<Quaternion>& orientations,
             const FittedBone& upperBone, const FittedBone& lowerBone, const Vector3& upper, const Vector3& lower,
             Parameters& p) {
  const size_t u = static_cast<size_t>(upperBone.index);
  const Vector3 axisNow = frames.world[u].rotate(lowerBone.limit.hingeAxis);
  const Vector3 across = lower - upper * lower.dot(upper);
  const Vector3 keptAxis = unitOr(axisNow - upper * axisNow.dot(upper), anyPerpendicular(upper));
  const Vector3 axis = across.length() > 1e-6 ? unitOr(upper.cross(across), keptAxis) : keptAxis;
  const Quaternion world = frameTurn({0.0, 0.0, 1.0}, lowerBone.limit.hingeAxis, upper, axis);
  const Quaternion parentWorld = frames.world[u] * orientations[u].conjugate();
  const Vector3 turn = turnVectorOf(unitOrIdentity(parentWorld.conjugate() * world) * problem.rest[u].conjugate());
  p[static_cast<size_t>(upperBone.first)] = turn.x;
  p[static_cast<size_t>(upperBone.first + 1)] = turn.y;
  p[static_cast<size_t>(upperBone.first + 2)] = turn.z;
  const double bend = std::atan2(lower.dot(axis.cross(upper)), lower.dot(upper));
  p[static_cast<size_t>(lowerBone.first)] = bend - lowerBone.limit.restBend;
}

double costOf(const Problem& problem, const Parameters& p) {
  std::vector<Quaternion> orientations;
  Residuals r{};
  const int n = residuals(problem, p, problem.parameterCount, r, orientations);
  return sumOfSquares(r, n);
}

// Each limb whose bend and end are seen, set to the cheapest of the four readings of its two
// segments' depths that land exactly on their image points (each segment leaning toward the
// camera or away), or left as it is where that costs less still; the rest of the body as it is.
Parameters limbReadings(const Problem& problem, const Parameters& start) {
  Parameters p = start;
  const Matrix4 view = viewMatrix(cameraOf(p));
  const Vector3 placement = placementOf(p);
  for (const Limb& limb : limbs) {
    const FittedBone* upperBone = fittedBone(problem, boneWithRole(limb.upper, limb.side));
    const FittedBone* lowerBone = fittedBone(problem, boneWithRole(limb.lower, limb.side));
    const Keypoint& middle = problem.points[static_cast<size_t>(limb.middle)];
    const Keypoint& end = problem.points[static_cast<size_t>(limb.end)];
    if (upperBone == nullptr || lowerBone == nullptr || !lowerBone->hinge ||
        !problem.used[static_cast<size_t>(limb.middle)] || !problem.used[static_cast<size_t>(limb.end)]) {
      continue;
    }
    std::vector<Quaternion> orientations;
    orientationsOf(problem, p, orientations);
    const PoseFrames frames = poseFrames(*problem.model, orientations);
    const Bone& upperModel = problem.model->bones[static_cast<size_t>(upperBone->index)];
    const Bone& lowerModel = problem.model->bones[static_cast<size_t>(lowerBone->index)];
    const Vector3 root = frames.joint[static_cast<size_t>(upperBone->index)] + placement;
    const SceneRay middleRay = imageRay(view, problem.projection, problem.image, middle.x, middle.y);
    const SceneRay endRay = imageRay(view, problem.projection, problem.image, end.x, end.y);
    double bestCost = costOf(problem, p);
    Parameters best = p;
    for (const Vector3& bend : pointsOnRay(middleRay, root, upperModel.length * upperModel.scale)) {
      for (const Vector3& tip : pointsOnRay(endRay, bend, lowerModel.length * lowerModel.scale)) {
        Parameters tried = p;
        setLimb(problem, frames, orientations, *upperBone, *lowerBone, unitOr(bend - root, {0.0, 0.0, 1.0}),
                unitOr(tip - bend, {0.0, 0.0, 1.0}), tried);
        const double cost = costOf(problem, tried);
        if (cost < bestCost) {
          bestCost = cost;
          best = tried;
        }
      }
    }
    p = best;
  }
  return p;
}

Problem problemFor(const Model& model, const FacePoints& face, const OpenPoseKeypoints& points,
                   const ViewImage& image) {
  Problem problem;
  problem.model = &model;
  problem.face = face;
  problem.image = image;
  problem.projection = projectionMatrix(image);
  problem.restWeight = restWeightPerImageHeight * image.height;
  for (size_t i = 0; i < points.size(); ++i) {
    problem.points[i] = points[i];
    problem.used[i] = foundKeypoint(points[i]);
  }
  problem.rest.resize(model.bones.size());
  for (size_t b = 0; b < model.bones.size(); ++b) problem.rest[b] = unitOrIdentity(model.bones[b].restOrientation);
  int next = cameraParameters;
  for (const auto& [role, side] : fittedRoles) {
    FittedBone bone;
    bone.index = boneWithRole(role, side);
    bone.limit = jointLimit(model, bone.index);
    bone.hinge = bone.limit.range.kind == JointKind::Hinge;
    bone.first = next;
    next += bone.hinge ? 1 : 3;
    problem.bones.push_back(bone);
  }
  problem.parameterCount = next;
  return problem;
}

// The furthest a used point lies from its image point with the model posed by orientations
// under the parameters' camera and placement.
double worstDistance(const Problem& problem, const Parameters& p, const std::vector<Quaternion>& orientations) {
  const std::array<Vector3, openPosePointCount> points = scenePoints(problem, orientations);
  const Matrix4 view = viewMatrix(cameraOf(p));
  double worst = 0.0;
  for (size_t i = 0; i < problem.points.size(); ++i) {
    if (!problem.used[i]) continue;
    double x = 0.0;
    double y = 0.0;
    if (!projectPoint(view, problem.projection, problem.image, points[i] + placementOf(p), x, y)) {
      return std::numeric_limits<double>::infinity();
    }
    worst = std::max(worst, std::hypot(x - problem.points[i].x, y - problem.points[i].y));
  }
  return worst;
}

}  // namespace

bool fitToKeypoints(const Model& model, const FacePoints& face, const OpenPoseKeypoints& points,
                    const HandPoints& hands, const ViewImage& image, KeypointFit& fit, std::string& error) {
  if (!hasHumanSkeleton(model)) {
    error = "the model has no human skeleton to fit";
    return false;
  }
  for (const OpenPosePoint torso :
       {OpenPosePoint::LeftShoulder, OpenPosePoint::RightShoulder, OpenPosePoint::LeftHip, OpenPosePoint::RightHip}) {
    if (!foundKeypoint(points[static_cast<size_t>(torso)])) {
      error = "the person has not all four torso points (both shoulders and both hips)";
      return false;
    }
  }
  if (image.width <= 0 || image.height <= 0 || !(image.fieldOfView > 0.0 && image.fieldOfView < 180.0)) {
    error = "the image has no area or no usable field of view";
    return false;
  }
  const Problem problem = problemFor(model, face, points, image);
  // The camera alone from eight turns about the body, each level, from above and from below
  // (seen from the side, a body looked down on and one looked up at make nearly one picture),
  // then the whole body from the best few that are not one start twice.
  constexpr int turns = 8;
  constexpr std::array<double, 3> pitches{0.0, 30.0, -30.0};
  constexpr int fullStarts = 3;
  std::array<std::pair<double, Parameters>, turns * pitches.size()> starts;
  for (size_t k = 0; k < starts.size(); ++k) {
    Parameters p = cameraStart(problem, 360.0 * static_cast<double>(k / pitches.size()) / turns);
    p[1] = pitches[k % pitches.size()];
    const double cost = descend(problem, p, cameraParameters, 8);
    starts[k] = {cost, p};
  }
  std::stable_sort(starts.begin(), starts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Parameters> chosen;
  for (const auto& start : starts) {
    const Parameters& p = start.second;
    const auto same = [&](const Parameters& q) {
      return std::fabs(std::remainder(p[0] - q[0], 360.0)) < 10.0 && std::fabs(p[1] - q[1]) < 10.0;
    };
    if (static_cast<int>(chosen.size()) < fullStarts && std::none_of(chosen.begin(), chosen.end(), same)) {
      chosen.push_back(p);
    }
  }
  double bestCost = std::numeric_limits<double>::max();
  Parameters best = chosen.front();
  // Descends from p, keeps where it ends when that fits better than the best so far, and
  // gives where it ended.
  const auto keepBetter = [&](Parameters p, int iterations) {
    const double cost = descend(problem, p, problem.parameterCount, iterations);
    if (cost < bestCost) {
      bestCost = cost;
      best = p;
    }
    return p;
  };
  for (const Parameters& start : chosen) {
    const Parameters p = keepBetter(start, 60);
    // The limbs read afresh at the depths that land on their points, twice: the descent after
    // the first reading moves the torso and the camera the second one reads from.
    const Parameters read = keepBetter(limbReadings(problem, p), 40);
    keepBetter(limbReadings(problem, read), 30);
  }
  // The spine and each limb leaned the other way in depth, its limbs read again from there.
  for (const FittedBone& bone : problem.bones) {
    const BoneRole role = boneRoles[static_cast<size_t>(bone.index)].role;
    if (role != BoneRole::Torso && role != BoneRole::UpperArm && role != BoneRole::UpperLeg) continue;
    keepBetter(limbReadings(problem, keepBetter(depthFlipped(problem, best, bone), 30)), 30);
  }
  std::vector<Quaternion> orientations;
  orientationsOf(problem, best, orientations);
  for (const FittedBone& bone : problem.bones) {
    Quaternion& q = orientations[static_cast<size_t>(bone.index)];
    q = unitOrIdentity(limitedOrientation(bone.limit, q));
  }
  const FittedView seen{viewMatrix(cameraOf(best)), problem.projection, image, placementOf(best)};
  fitHand(model, BodySide::Left, hands.left, seen, orientations);
  fitHand(model, BodySide::Right, hands.right, seen, orientations);
  fit.orientations = orientations;
  fit.position = placementOf(best);
  fit.camera = cameraOf(best);
  fit.camera.yaw = std::remainder(fit.camera.yaw, 360.0);
  fit.worstPixels = std::max({worstDistance(problem, best, orientations),
                              worstHandDistance(model, BodySide::Left, hands.left, seen, orientations),
                              worstHandDistance(model, BodySide::Right, hands.right, seen, orientations)});
  return true;
}
