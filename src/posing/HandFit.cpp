// A fitted body's hands laid onto their image points: the hand's turn from the finger bases,
// then each finger on its own, by a damped Gauss-Newton descent held within the joints' ranges.

#include "posing/HandFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "model/FingerRoles.h"
#include "model/Model.h"
#include "posing/FingerFrames.h"
#include "posing/JointLimits.h"
#include "posing/SmallSystem.h"
#include "posing/TurnVectors.h"
#include "posing/UnitQuaternion.h"

namespace {

constexpr Vector3 along{0.0, 0.0, 1.0};
// The residual of a point the camera does not see, in pixels.
constexpr double unseen = 1e4;
// The pull toward the pose the bones had, per radian, as a share of the hand's size in pixels:
// light enough that points found decide, firm enough to settle what they leave open.
constexpr double restShare = 0.01;
constexpr int maxParameters = 4;
constexpr size_t maxResiduals = 16;
// The hand's point of a finger's joint (0 .. 2) or its tip (3).
constexpr size_t handPoint(int finger, int joint) { return static_cast<size_t>(1 + finger * 4 + joint); }

using Parameters = std::array<double, maxParameters>;
using Residuals = std::array<double, maxResiduals>;

// A bone's turn to the model's frame and its joint there.
struct Frame {
  Quaternion world = identity;
  Vector3 joint;
};

Frame frameOf(const Model& model, const std::vector<Quaternion>& orientations, int index) {
  const Bone& bone = model.bone(index);
  const Quaternion& own = orientations[static_cast<size_t>(index)];
  if (bone.parent == nullptr) return {own, {}};
  const Frame parent = frameOf(model, orientations, static_cast<int>(bone.parent - model.bones.data()));
  return {parent.world * own, parent.joint + parent.world.rotate(bone.jointInParent() * bone.parent->scale)};
}

Vector3 tipOf(const Bone& bone, const Frame& frame) {
  return frame.joint + frame.world.rotate(along * (bone.length * bone.scale));
}

// The two residuals of scene point p against the image point k, weighed by its confidence.
void pointResiduals(const FittedView& view, const Vector3& p, const Keypoint& k, Residuals& r, int& n) {
  double x = 0.0;
  double y = 0.0;
  const bool seen = projectPoint(view.view, view.projection, view.image, p + view.placement, x, y);
  const double weight = std::min(k.confidence, 1.0);
  r[static_cast<size_t>(n++)] = seen ? weight * (x - k.x) : unseen;
  r[static_cast<size_t>(n++)] = seen ? weight * (y - k.y) : unseen;
}

double sumOfSquares(const Residuals& r, int n) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += r[static_cast<size_t>(i)] * r[static_cast<size_t>(i)];
  return std::isfinite(sum) ? sum : std::numeric_limits<double>::max();
}

// Levenberg-Marquardt on the first count parameters of p from where they are, each step put
// back into range by keep; residualsOf(p, r) fills r and gives their number. Returns the cost
// it ends at.
template <typename ResidualsOf, typename Keep>
double descend(Parameters& p, int count, const ResidualsOf& residualsOf, const Keep& keep, int iterations) {
  Residuals r{};
  const int m = residualsOf(p, r);
  double cost = sumOfSquares(r, m);
  double damping = 1e-3;
  std::array<Residuals, maxParameters> jacobian{};
  for (int iteration = 0; iteration < iterations; ++iteration) {
    for (int j = 0; j < count; ++j) {
      Parameters moved = p;
      constexpr double step = 1e-6;
      moved[static_cast<size_t>(j)] += step;
      Residuals& column = jacobian[static_cast<size_t>(j)];
      residualsOf(moved, column);
      for (int i = 0; i < m; ++i)
        column[static_cast<size_t>(i)] = (column[static_cast<size_t>(i)] - r[static_cast<size_t>(i)]) / step;
    }
    std::array<double, maxParameters * maxParameters> normal{};
    Parameters gradient{};
    for (int a = 0; a < count; ++a) {
      for (int b = 0; b <= a; ++b) {
        double s = 0.0;
        for (int i = 0; i < m; ++i)
          s += jacobian[static_cast<size_t>(a)][static_cast<size_t>(i)] *
               jacobian[static_cast<size_t>(b)][static_cast<size_t>(i)];
        normal[static_cast<size_t>(a * count + b)] = s;
        normal[static_cast<size_t>(b * count + a)] = s;
      }
      double g = 0.0;
      for (int i = 0; i < m; ++i)
        g += jacobian[static_cast<size_t>(a)][static_cast<size_t>(i)] * r[static_cast<size_t>(i)];
      gradient[static_cast<size_t>(a)] = -g;
    }
    bool improved = false;
    for (int attempt = 0; attempt < 10 && !improved; ++attempt) {
      std::array<double, maxParameters* maxParameters> a = normal;
      Parameters step = gradient;
      for (int k = 0; k < count; ++k) a[static_cast<size_t>(k * count + k)] *= 1.0 + damping;
      for (int k = 0; k < count; ++k) a[static_cast<size_t>(k * count + k)] += 1e-12;
      if (solveSystem(a, step, count)) {
        Parameters tried = p;
        for (int k = 0; k < count; ++k) tried[static_cast<size_t>(k)] += step[static_cast<size_t>(k)];
        keep(tried);
        Residuals triedResiduals{};
        const double triedCost = sumOfSquares(triedResiduals, residualsOf(tried, triedResiduals));
        if (triedCost < cost) {
          const double gain = cost - triedCost;
          improved = true;
          p = tried;
          r = triedResiduals;
          cost = triedCost;
          damping = std::max(damping / 3.0, 1e-9);
          if (gain < 1e-9 * cost + 1e-12) return cost;
          break;
        }
      }
      damping *= 4.0;
    }
    if (!improved) break;
  }
  return cost;
}

// How far a finger's joints may turn: each fold from 0 to its most, the knuckle's spread either
// way of its rest, radians.
struct FingerRange {
  std::array<double, fingerJointCount> fold{};
  double spread = 0.0;
};

FingerRange fingerRange(const Model& model, const std::array<int, fingerJointCount>& bones) {
  FingerRange range;
  for (size_t j = 0; j < bones.size(); ++j)
    range.fold[j] = jointLimit(model, bones[j]).range.maxBend * degreesToRadians;
  range.spread = jointLimit(model, bones[0]).range.spread * degreesToRadians;
  return range;
}

// One hand's fit: its points, its fingers' frames and the pull toward where its bones were.
struct HandProblem {
  const Model* model = nullptr;
  const HandKeypoints* points = nullptr;
  std::array<bool, handPointCount> used{};
  FittedView view;
  HandFrames frames;
  std::array<FingerRange, fingerCount> ranges{};  // by finger, thumb first
  int hand = -1;
  double restWeight = 1.0;
};

// Whether each bone of the finger after its knuckle hangs from the one before.
bool isChain(const Model& model, const std::array<int, fingerJointCount>& bones) {
  for (size_t j = 1; j < bones.size(); ++j) {
    if (model.bone(bones[j]).parent != &model.bone(bones[j - 1])) return false;
  }
  return true;
}

// The finger's orientations for p: its knuckle's spread, then each joint's fold.
std::array<Quaternion, fingerJointCount> fingerTurns(const std::array<FingerJointFrame, fingerJointCount>& frames,
                                                     const Parameters& p) {
  std::array<Quaternion, fingerJointCount> turns{};
  for (size_t j = 0; j < turns.size(); ++j) turns[j] = fingerOrientation(frames[j], {p[j + 1], j == 0 ? p[0] : 0.0});
  return turns;
}

// Fits finger f of the hand in orientations, its knuckle's parent as orientations place it;
// returns the cost it ends at (0 for a finger without points found past its knuckle).
double fitFinger(const HandProblem& problem, int f, std::vector<Quaternion>& orientations) {
  const Model& model = *problem.model;
  const auto& bones = problem.frames.bones[static_cast<size_t>(f)];
  const auto& frames = problem.frames.joints[static_cast<size_t>(f)];
  bool anyUsed = false;
  for (int j = 1; j <= fingerJointCount; ++j) anyUsed = anyUsed || problem.used[handPoint(f, j)];
  if (!anyUsed || !isChain(model, bones)) return 0.0;
  const FingerRange& range = problem.ranges[static_cast<size_t>(f)];
  const Bone& knuckle = model.bone(bones[0]);
  const Frame parent = frameOf(model, orientations, static_cast<int>(knuckle.parent - model.bones.data()));
  const Vector3 knuckleJoint = parent.joint + parent.world.rotate(knuckle.jointInParent() * knuckle.parent->scale);
  const auto keep = [&](Parameters& p) {
    p[0] = std::clamp(p[0], -range.spread, range.spread);
    for (size_t j = 0; j < range.fold.size(); ++j) p[j + 1] = std::clamp(p[j + 1], 0.0, range.fold[j]);
  };
  Parameters was{};
  for (size_t j = 0; j < bones.size(); ++j) {
    const FingerTurn turn = fingerTurnOf(frames[j], orientations[static_cast<size_t>(bones[j])]);
    if (j == 0) was[0] = turn.spread;
    was[j + 1] = turn.fold;
  }
  keep(was);
  const auto residualsOf = [&](const Parameters& p, Residuals& r) {
    const std::array<Quaternion, fingerJointCount> turns = fingerTurns(frames, p);
    int n = 0;
    Frame frame{parent.world * turns[0], knuckleJoint};
    for (int j = 1; j <= fingerJointCount; ++j) {
      const Bone& previous = model.bone(bones[static_cast<size_t>(j - 1)]);
      Vector3 point = tipOf(previous, frame);
      if (j < fingerJointCount) {
        point = frame.joint +
                frame.world.rotate(model.bone(bones[static_cast<size_t>(j)]).jointInParent() * previous.scale);
        frame = {frame.world * turns[static_cast<size_t>(j)], point};
      }
      if (problem.used[handPoint(f, j)]) pointResiduals(problem.view, point, (*problem.points)[handPoint(f, j)], r, n);
    }
    for (size_t k = 0; k < was.size(); ++k) r[static_cast<size_t>(n++)] = problem.restWeight * (p[k] - was[k]);
    return n;
  };
  // From where the finger was, and from half and fully curled: a finger pointing along the
  // view is reached from either side of its straight reading.
  double bestCost = std::numeric_limits<double>::max();
  Parameters best = was;
  for (const double curl : {-1.0, 0.5, 1.0}) {
    Parameters p = was;
    for (size_t j = 0; curl >= 0.0 && j < range.fold.size(); ++j) p[j + 1] = curl * range.fold[j];
    const double cost = descend(p, maxParameters, residualsOf, keep, 30);
    if (cost < bestCost) {
      bestCost = cost;
      best = p;
    }
  }
  const std::array<Quaternion, fingerJointCount> turns = fingerTurns(frames, best);
  for (size_t j = 0; j < turns.size(); ++j) orientations[static_cast<size_t>(bones[j])] = turns[j];
  return bestCost;
}

// Turns the hand bone in orientations from start so that the finger bases land on their
// points, within its limit; returns the cost it ends at.
double fitHandTurn(const HandProblem& problem, const Quaternion& start, std::vector<Quaternion>& orientations) {
  const Model& model = *problem.model;
  const JointLimit limit = jointLimit(model, problem.hand);
  const Quaternion was = orientations[static_cast<size_t>(problem.hand)];
  const auto turnOf = [&](const Parameters& p) { return unitOrIdentity(turnVector(p[0], p[1], p[2]) * was); };
  std::vector<Quaternion> posed = orientations;
  const auto residualsOf = [&](const Parameters& p, Residuals& r) {
    posed[static_cast<size_t>(problem.hand)] = turnOf(p);
    int n = 0;
    for (int f = 0; f < fingerCount; ++f) {
      if (!problem.used[handPoint(f, 0)]) continue;
      const Frame knuckle = frameOf(model, posed, problem.frames.bones[static_cast<size_t>(f)][0]);
      pointResiduals(problem.view, knuckle.joint, (*problem.points)[handPoint(f, 0)], r, n);
    }
    for (size_t k = 0; k < 3; ++k) r[static_cast<size_t>(n++)] = problem.restWeight * p[k];
    return n;
  };
  const auto keep = [&](Parameters& p) {
    const Vector3 v = turnVectorOf(unitOrIdentity(limitedOrientation(limit, turnOf(p))) * was.conjugate());
    p = {v.x, v.y, v.z, 0.0};
  };
  const Vector3 from = turnVectorOf(unitOrIdentity(start) * was.conjugate());
  Parameters p{from.x, from.y, from.z, 0.0};
  keep(p);
  const double cost = descend(p, 3, residualsOf, keep, 30);
  orientations[static_cast<size_t>(problem.hand)] = turnOf(p);
  return cost;
}

// The hand's size in the picture: from its joint to the middle finger's knuckle, in pixels.
double handPixels(const HandProblem& problem, const std::vector<Quaternion>& orientations) {
  const Model& model = *problem.model;
  const Vector3 wrist = frameOf(model, orientations, problem.hand).joint;
  const Vector3 middle = frameOf(model, orientations, problem.frames.bones[2][0]).joint;
  double x0 = 0.0;
  double y0 = 0.0;
  double x1 = 0.0;
  double y1 = 0.0;
  const FittedView& v = problem.view;
  if (!projectPoint(v.view, v.projection, v.image, wrist + v.placement, x0, y0) ||
      !projectPoint(v.view, v.projection, v.image, middle + v.placement, x1, y1)) {
    return 1.0;
  }
  return std::max(std::hypot(x1 - x0, y1 - y0), 1.0);
}

}  // namespace

void fitHand(const Model& model, BodySide side, const HandKeypoints& points, const FittedView& view,
             std::vector<Quaternion>& orientations) {
  if (!hasFingers(model, side)) return;
  HandProblem problem;
  problem.model = &model;
  problem.points = &points;
  problem.view = view;
  int bases = 0;
  bool anyUsed = false;
  for (size_t i = 0; i < points.size(); ++i) {
    problem.used[i] = foundKeypoint(points[i]);
    anyUsed = anyUsed || problem.used[i];
  }
  if (!anyUsed) return;
  for (int f = 0; f < fingerCount; ++f) bases += problem.used[handPoint(f, 0)] ? 1 : 0;
  problem.hand = boneWithRole(BoneRole::Hand, side);
  problem.frames = handFrames(model, side);
  for (size_t f = 0; f < problem.ranges.size(); ++f) problem.ranges[f] = fingerRange(model, problem.frames.bones[f]);
  problem.restWeight = restShare * handPixels(problem, orientations);
  // The hand as the body's fit left it and twisted either way about its own length: the
  // fingers' fit weighs which reading of the bases holds.
  const Quaternion was = orientations[static_cast<size_t>(problem.hand)];
  const Vector3 length = unitOrIdentity(was).rotate(along);
  double bestCost = std::numeric_limits<double>::max();
  std::vector<Quaternion> best = orientations;
  for (const double twist : {0.0, 1.0, -1.0}) {
    if (twist != 0.0 && bases < 2) break;
    std::vector<Quaternion> tried = orientations;
    double cost = 0.0;
    if (bases >= 2) cost += fitHandTurn(problem, Quaternion::axisAngle(length, twist) * was, tried);
    for (int f = 0; f < fingerCount; ++f) cost += fitFinger(problem, f, tried);
    if (cost < bestCost) {
      bestCost = cost;
      best = tried;
    }
  }
  orientations = best;
}

double worstHandDistance(const Model& model, BodySide side, const HandKeypoints& points, const FittedView& view,
                         const std::vector<Quaternion>& orientations) {
  if (!hasFingers(model, side)) return 0.0;
  double worst = 0.0;
  const auto measure = [&](const Vector3& p, const Keypoint& k) {
    if (!foundKeypoint(k)) return;
    double x = 0.0;
    double y = 0.0;
    if (!projectPoint(view.view, view.projection, view.image, p + view.placement, x, y)) {
      worst = std::numeric_limits<double>::infinity();
      return;
    }
    worst = std::max(worst, std::hypot(x - k.x, y - k.y));
  };
  measure(frameOf(model, orientations, boneWithRole(BoneRole::Hand, side)).joint, points[0]);
  for (int f = 0; f < fingerCount; ++f) {
    for (int j = 0; j < fingerJointCount; ++j) {
      const int bone = fingerBone(model, side, static_cast<Finger>(f), j);
      const Frame frame = frameOf(model, orientations, bone);
      measure(frame.joint, points[handPoint(f, j)]);
      if (j == fingerJointCount - 1) measure(tipOf(model.bone(bone), frame), points[handPoint(f, j + 1)]);
    }
  }
  return worst;
}
