// The body's keypoints as OpenPose's COCO layout names them, from the bones' joints and the
// head's face points, projected as the view was drawn.

#include "imagegen/OpenPoseKeypoints.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "gltf/JointNames.h"
#include "imagegen/FaceTemplate.h"
#include "model/BoneRoles.h"
#include "model/FingerRoles.h"
#include "model/Model.h"
#include "render/PosedTriangles.h"

namespace {

// Each bone's mesh frame as posed now, by bone index (identity for a bone the walk misses).
std::vector<Matrix4> meshFrames(const Model& model) {
  std::vector<Matrix4> frames(model.bones.size(), identityMatrix);
  visitBoneFrames(model, [&](const Bone& bone, const Matrix4& frame) {
    frames[static_cast<size_t>(&bone - model.bones.data())] = frame;
  });
  return frames;
}

Vector3 applyFrame(const Matrix4& frame, const Vector3& p) {
  const Vector4 q = transformPoint(frame, p.x, p.y, p.z);
  return {q.x, q.y, q.z};
}

Vector3 origin(const Matrix4& frame) { return {frame.m[12], frame.m[13], frame.m[14]}; }

Vector3 column(const Matrix4& frame, int c) { return {frame.m[c * 4], frame.m[c * 4 + 1], frame.m[c * 4 + 2]}; }

// The mesh coordinates of scene point p under frame (a rotation times a uniform scale, then a translation).
Vector3 toMeshCoordinates(const Matrix4& frame, const Vector3& p) {
  const Vector3 d = p - origin(frame);
  const double scaleSquared = column(frame, 0).dot(column(frame, 0));
  if (!(scaleSquared > 0.0)) return {};
  return Vector3(column(frame, 0).dot(d), column(frame, 1).dot(d), column(frame, 2).dot(d)) * (1.0 / scaleSquared);
}

// The unit vector along v, or fallback when v has no usable length.
Vector3 unitOr(const Vector3& v, const Vector3& fallback) {
  const double length = v.length();
  return length > 1e-9 && std::isfinite(length) ? v * (1.0 / length) : fallback;
}

// The distance along the ray from start in direction to the nearest triangle of the head it
// meets, if any (Moller-Trumbore).
bool nearestHit(const std::vector<PosedTriangle>& triangles, const Vector3& start, const Vector3& direction,
                double& distance) {
  distance = std::numeric_limits<double>::max();
  for (const PosedTriangle& t : triangles) {
    const Vector3 e1 = t.corners[1] - t.corners[0];
    const Vector3 e2 = t.corners[2] - t.corners[0];
    const Vector3 p = direction.cross(e2);
    const double determinant = e1.dot(p);
    if (std::fabs(determinant) < 1e-12) continue;
    const Vector3 s = start - t.corners[0];
    const double u = s.dot(p) / determinant;
    const Vector3 q = s.cross(e1);
    const double v = direction.dot(q) / determinant;
    const double along = e2.dot(q) / determinant;
    if (u >= 0.0 && v >= 0.0 && u + v <= 1.0 && along > 0.0) distance = std::min(distance, along);
  }
  return distance < std::numeric_limits<double>::max();
}

// The head's axes in the scene as the model stands now, and its mesh's extent along them.
struct HeadBox {
  Vector3 up;
  Vector3 left;
  Vector3 front;
  Vector3 low;   // smallest coordinates along left, up and front
  Vector3 high;  // largest
};

Vector3 along(const HeadBox& box, double left, double up, double front) {
  return box.left * left + box.up * up + box.front * front;
}

// Where a ray from start along direction first meets the head, if it does.
std::optional<Vector3> hitPoint(const std::vector<PosedTriangle>& head, const Vector3& start,
                                const Vector3& direction) {
  double distance = 0.0;
  if (!nearestHit(head, start, direction, distance)) return std::nullopt;
  return start + direction * distance;
}

// The point on the head mesh that a ray from outside the box meets, going against direction
// outward from the box point at (left, up, front); the box point itself when it misses.
Vector3 surfacePoint(const std::vector<PosedTriangle>& head, const HeadBox& box, double left, double up, double front,
                     const Vector3& outward) {
  const Vector3 target = along(box, left, up, front);
  const double reach = (box.high - box.low).length() + 1.0;
  return hitPoint(head, target + outward * reach, outward * -1.0).value_or(target);
}

// The front-most point where rays from the front meet the head across a window of the face
// (box coordinates: across from left0 to left1, up from up0 to up1), in box coordinates; none
// when no ray meets it. Points less than tie behind the front-most count as as far forward (a
// flat or evenly rounded face has no one front-most point): of those, the one nearest the
// window's middle.
std::optional<Vector3> frontMost(const std::vector<PosedTriangle>& head, const HeadBox& box, double left0, double left1,
                                 double up0, double up1, double tie) {
  constexpr int steps = 12;
  const double reach = (box.high - box.low).length() + 1.0;
  std::vector<Vector3> hits;
  for (int i = 0; i <= steps; ++i) {
    for (int j = 0; j <= steps; ++j) {
      const double left = left0 + (left1 - left0) * i / steps;
      const double up = up0 + (up1 - up0) * j / steps;
      const std::optional<Vector3> hit = hitPoint(head, along(box, left, up, box.high.z + reach), box.front * -1.0);
      if (hit) hits.emplace_back(left, up, hit->dot(box.front));
    }
  }
  if (hits.empty()) return std::nullopt;
  double front = hits.front().z;
  for (const Vector3& hit : hits) front = std::max(front, hit.z);
  const auto offMiddle = [&](const Vector3& p) {
    return std::hypot(p.x - (left0 + left1) * 0.5, p.y - (up0 + up1) * 0.5);
  };
  std::optional<Vector3> best;
  for (const Vector3& hit : hits) {
    if (hit.z >= front - tie && (!best || offMiddle(hit) < offMiddle(*best))) best = hit;
  }
  return best;
}

// The box coordinates (across, up, front) of scene point p.
Vector3 inBox(const HeadBox& box, const Vector3& p) { return {p.dot(box.left), p.dot(box.up), p.dot(box.front)}; }

// The face points in the scene.
struct SceneFace {
  Vector3 nose;
  Vector3 rightEye;
  Vector3 leftEye;
  Vector3 rightEar;
  Vector3 leftEar;
};

// The face points from the character's eye joints (scene points): each eye on the first
// surface in front of its joint (the eye's own, or the face's; glasses further out are passed
// over), the nose at the front-most point of the face below the eyes (within as far again as
// they are apart; on a flat face, in the middle between them), the ears where rays from the sides meet the head halfway between the eyes'
// and the nose's height, halfway from the eyes to the back of the head.
SceneFace faceFromEyes(const std::vector<PosedTriangle>& head, const HeadBox& box, const Vector3& right,
                       const Vector3& left) {
  SceneFace face;
  face.rightEye = hitPoint(head, right, box.front).value_or(right);
  face.leftEye = hitPoint(head, left, box.front).value_or(left);
  const Vector3 r = inBox(box, right);
  const Vector3 l = inBox(box, left);
  const double spacing = std::max(std::fabs(l.x - r.x), 1e-6 * (box.high - box.low).length());
  const double centre = (r.x + l.x) * 0.5;
  const double eyeHeight = (r.y + l.y) * 0.5;
  // The ears lie behind the eyes: halfway from them to the back of the head.
  const double earDepth = ((r.z + l.z) * 0.5 + box.low.z) * 0.5;
  const Vector3 nose = frontMost(head, box, centre - 0.3 * spacing, centre + 0.3 * spacing, eyeHeight - spacing,
                                 eyeHeight - 0.2 * spacing, 0.02 * spacing)
                           .value_or(Vector3(centre, eyeHeight - 0.6 * spacing, (r.z + l.z) * 0.5));
  face.nose = along(box, nose.x, nose.y, nose.z);
  const double earHeight = (eyeHeight + nose.y) * 0.5;
  face.rightEar = surfacePoint(head, box, centre, earHeight, earDepth, box.left * -1.0);
  face.leftEar = surfacePoint(head, box, centre, earHeight, earDepth, box.left);
  return face;
}

// Where a nose is looked for on a head without eye joints, in fractions of the head mesh's
// height from its lowest point and of its width from its middle: between the chin and the
// eyes' expected height, near the middle line of the face the character faces with.
constexpr double noseLowest = 0.25;
constexpr double noseHighest = 0.48;
constexpr double noseAcross = 0.1;
// A nose stands out of the face around it: ahead of the face this far above and below its tip
// and this far to either side (fractions of the height and the width), by at least
// noseProtrusion of the head's height. A flat or evenly rounded face (a painted nose, a box or a
// sphere for a head) has none, and a chin or a brow stands out on one side only.
constexpr double noseAboveAndBelow = 0.07;
constexpr double noseBeside = 0.15;
constexpr double noseProtrusion = 0.03;

// How far ahead a ray from the front meets the head at box coordinates (across, up), if it does.
std::optional<double> frontDepth(const std::vector<PosedTriangle>& head, const HeadBox& box, double across, double up) {
  const double reach = (box.high - box.low).length() + 1.0;
  const std::optional<Vector3> hit = hitPoint(head, along(box, across, up, box.high.z + reach), box.front * -1.0);
  if (!hit) return std::nullopt;
  return hit->dot(box.front);
}

// The tip of the nose in box coordinates (across, up, front): the point of the search window
// that stands out most from the face above, below and beside it, when one stands out enough.
std::optional<Vector3> noseTip(const std::vector<PosedTriangle>& head, const HeadBox& box) {
  const Vector3 size = box.high - box.low;
  const double middle = box.low.x + 0.5 * size.x;
  constexpr int rows = 24;
  constexpr int columns = 4;
  std::optional<Vector3> tip;
  double mostOut = noseProtrusion * size.y;
  for (int i = 0; i <= columns; ++i) {
    const double across = middle + size.x * noseAcross * (2.0 * i / columns - 1.0);
    for (int j = 0; j <= rows; ++j) {
      const double up = box.low.y + size.y * (noseLowest + (noseHighest - noseLowest) * j / rows);
      const std::optional<double> depth = frontDepth(head, box, across, up);
      if (!depth) continue;
      double out = *depth - box.low.z;
      for (const auto& [dx, dy] : {std::pair{0.0, noseAboveAndBelow}, std::pair{0.0, -noseAboveAndBelow},
                                   std::pair{noseBeside, 0.0}, std::pair{-noseBeside, 0.0}}) {
        const std::optional<double> around = frontDepth(head, box, across + dx * size.x, up + dy * size.y);
        out = std::min(out, around ? *depth - *around : *depth - box.low.z);
      }
      if (out > mostOut) {
        mostOut = out;
        tip = Vector3(across, up, *depth);
      }
    }
  }
  return tip;
}

// The face points of a head without eye joints. The nose at the tip of a nose the mesh has
// (see noseTip), else where a ray from the front meets the face at a set fraction of the head
// mesh's height; the eyes at set fractions of its height and width, beside the nose; the ears
// where rays from the sides meet the head between the eyes' and the nose's height.
SceneFace faceFromBox(const std::vector<PosedTriangle>& head, const HeadBox& box) {
  const Vector3 size = box.high - box.low;
  const double depthMiddle = box.low.z + 0.5 * size.z;
  const auto height = [&](double fraction) { return box.low.y + fraction * size.y; };
  constexpr double noseHeight = 0.4;
  constexpr double eyeHeight = 0.52;
  constexpr double eyeSpread = 0.32;
  constexpr double earHeight = 0.47;
  SceneFace face;
  const std::optional<Vector3> tip = noseTip(head, box);
  const double middle = tip ? tip->x : box.low.x + 0.5 * size.x;
  face.nose = tip ? along(box, tip->x, tip->y, tip->z)
                  : surfacePoint(head, box, middle, height(noseHeight), depthMiddle, box.front);
  const double ears = tip ? (height(eyeHeight) + tip->y) * 0.5 : height(earHeight);
  face.rightEye = surfacePoint(head, box, middle - eyeSpread * 0.5 * size.x, height(eyeHeight), depthMiddle, box.front);
  face.leftEye = surfacePoint(head, box, middle + eyeSpread * 0.5 * size.x, height(eyeHeight), depthMiddle, box.front);
  face.rightEar = surfacePoint(head, box, middle, ears, depthMiddle, box.left * -1.0);
  face.leftEar = surfacePoint(head, box, middle, ears, depthMiddle, box.left);
  return face;
}

// Sets k to where scene lands in the image with confidence 1, or to 0, 0, 0 outside it.
void placeKeypoint(const CameraMatrices& camera, const Vector3& scene, Keypoint& k) {
  if (projectToImage(camera, scene, k.x, k.y)) k.confidence = 1.0;
  else k = Keypoint{};
}

int boneOf(const Model& model, BoneRole role, BodySide side = BodySide::Middle) {
  const int index = boneWithRole(role, side);
  return index >= 0 && index < model.boneCount() ? index : -1;
}

// The character's eye bones: the first bone named for each eye (as eyeSideOf reads a joint's
// name), by index; -1 for an eye no bone is named for.
struct EyeBones {
  int right = -1;
  int left = -1;
};

EyeBones eyeBonesOf(const Model& model) {
  EyeBones eyes;
  for (int i = 0; i < model.boneCount(); ++i) {
    const BodySide side = eyeSideOf(model.bone(i).name);
    int& eye = side == BodySide::Left ? eyes.left : eyes.right;
    if (side != BodySide::Middle && eye < 0) eye = i;
  }
  return eyes;
}

}  // namespace

FacePoints findFacePoints(const Model& model) {
  FacePoints face;
  const int headIndex = boneOf(model, BoneRole::Head);
  if (headIndex < 0) return face;
  const std::vector<Matrix4> frames = meshFrames(model);
  const Matrix4& headFrame = frames[static_cast<size_t>(headIndex)];
  // The head's triangles with the eyes' own: a rig's eyeballs are weighted to its eye joints.
  const EyeBones eyes = eyeBonesOf(model);
  std::vector<PosedTriangle> head;
  const auto faceBone = [&](const Bone* bone, int index) { return index >= 0 && bone == &model.bone(index); };
  visitPosedTriangles(model, [&](const PosedTriangle& t) {
    if (faceBone(t.bone, headIndex) || faceBone(t.bone, eyes.right) || faceBone(t.bone, eyes.left)) head.push_back(t);
  });
  if (head.empty()) return face;
  HeadBox box;
  // The head bone points up its length; left is from the right shoulder to the left one.
  box.up = unitOr(column(headFrame, 2), {0.0, -1.0, 0.0});
  const int leftArm = boneOf(model, BoneRole::UpperArm, BodySide::Left);
  const int rightArm = boneOf(model, BoneRole::UpperArm, BodySide::Right);
  Vector3 across{1.0, 0.0, 0.0};
  if (leftArm >= 0 && rightArm >= 0) {
    across = origin(frames[static_cast<size_t>(leftArm)]) - origin(frames[static_cast<size_t>(rightArm)]);
  }
  box.left = unitOr(across - box.up * across.dot(box.up), unitOr(column(headFrame, 0), {1.0, 0.0, 0.0}));
  box.front = box.left.cross(box.up);
  box.low = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
             std::numeric_limits<double>::max()};
  box.high = box.low * -1.0;
  for (const PosedTriangle& t : head) {
    for (const Vector3& c : t.corners) {
      const Vector3 a(c.dot(box.left), c.dot(box.up), c.dot(box.front));
      box.low = {std::min(box.low.x, a.x), std::min(box.low.y, a.y), std::min(box.low.z, a.z)};
      box.high = {std::max(box.high.x, a.x), std::max(box.high.y, a.y), std::max(box.high.z, a.z)};
    }
  }
  const SceneFace scene = eyes.right >= 0 && eyes.left >= 0
                              ? faceFromEyes(head, box, origin(frames[static_cast<size_t>(eyes.right)]),
                                             origin(frames[static_cast<size_t>(eyes.left)]))
                              : faceFromBox(head, box);
  const auto local = [&](const Vector3& p) { return toMeshCoordinates(headFrame, p); };
  face.nose = local(scene.nose);
  face.rightEye = local(scene.rightEye);
  face.leftEye = local(scene.leftEye);
  face.rightEar = local(scene.rightEar);
  face.leftEar = local(scene.leftEar);
  return face;
}

bool projectToImage(const CameraMatrices& camera, const Vector3& scenePoint, double& x, double& y) {
  const Vector4 eye = transformPoint(camera.modelview, scenePoint.x, scenePoint.y, scenePoint.z);
  const Vector4 clip = transformPoint(camera.projection, eye.x, eye.y, eye.z);
  if (!(clip.w > 0.0)) return false;
  const double windowX = camera.viewport[0] + (clip.x / clip.w + 1.0) * 0.5 * camera.viewport[2];
  const double windowY = camera.viewport[1] + (clip.y / clip.w + 1.0) * 0.5 * camera.viewport[3];
  if (!(windowX >= camera.viewport[0] && windowX < camera.viewport[0] + camera.viewport[2] &&
        windowY >= camera.viewport[1] && windowY < camera.viewport[1] + camera.viewport[3])) {
    return false;
  }
  // Window pixel i spans i to i + 1; image pixel i has its centre at i, rows from the top.
  x = windowX - camera.viewport[0] - 0.5;
  y = camera.viewport[1] + camera.viewport[3] - windowY - 0.5;
  return true;
}

OpenPoseKeypoints openPoseKeypoints(const Model& model, const FacePoints& face, const CameraMatrices& camera) {
  OpenPoseKeypoints points{};
  const std::vector<Matrix4> frames = meshFrames(model);
  const auto place = [&](OpenPosePoint point, const Vector3& scene) {
    placeKeypoint(camera, scene, points[static_cast<size_t>(point)]);
  };
  for (const JointPoint& joint : openPoseJoints) {
    const int bone = boneOf(model, joint.role, joint.side);
    if (bone >= 0) place(joint.point, origin(frames[static_cast<size_t>(bone)]));
  }
  const int head = boneOf(model, BoneRole::Head);
  if (head < 0) return points;
  const Matrix4& headFrame = frames[static_cast<size_t>(head)];
  place(OpenPosePoint::Nose, applyFrame(headFrame, face.nose));
  place(OpenPosePoint::RightEye, applyFrame(headFrame, face.rightEye));
  place(OpenPosePoint::LeftEye, applyFrame(headFrame, face.leftEye));
  place(OpenPosePoint::RightEar, applyFrame(headFrame, face.rightEar));
  place(OpenPosePoint::LeftEar, applyFrame(headFrame, face.leftEar));
  return points;
}

namespace {

// The hand of side: the wrist at the hand bone's joint, then each finger's joints and the end of
// its last bone; all 0 unless the hand has every finger bone.
HandKeypoints handKeypoints(const Model& model, const std::vector<Matrix4>& frames, BodySide side,
                            const CameraMatrices& camera) {
  HandKeypoints points{};
  const int hand = boneOf(model, BoneRole::Hand, side);
  if (hand < 0 || !hasFingers(model, side)) return points;
  placeKeypoint(camera, origin(frames[static_cast<size_t>(hand)]), points[0]);
  for (int f = 0; f < fingerCount; ++f) {
    const auto bone = [&](int joint) {
      return static_cast<size_t>(fingerBone(model, side, static_cast<Finger>(f), joint));
    };
    Keypoint* finger = points.data() + 1 + f * (fingerJointCount + 1);
    for (int joint = 0; joint < fingerJointCount; ++joint)
      placeKeypoint(camera, origin(frames[bone(joint)]), finger[joint]);
    const size_t last = bone(fingerJointCount - 1);
    placeKeypoint(camera, applyFrame(frames[last], {0.0, 0.0, model.bones[last].length}), finger[fingerJointCount]);
  }
  return points;
}

// Whether a face at nose (a scene point) whose front is the scene direction front turns toward
// the eye of camera.
bool facesTheEye(const CameraMatrices& camera, const Vector3& nose, const Vector3& front) {
  const Vector4 at = transformPoint(camera.modelview, nose.x, nose.y, nose.z);
  const Vector4 ahead = transformPoint(camera.modelview, nose.x + front.x, nose.y + front.y, nose.z + front.z);
  // The eye sits at the origin of eye space.
  return (ahead.x - at.x) * -at.x + (ahead.y - at.y) * -at.y + (ahead.z - at.z) * -at.z > 0.0;
}

// The face's 70 points: the template fitted to face, on the head as it is posed now.
FaceKeypoints faceKeypoints(const Model& model, const std::vector<Matrix4>& frames, const FacePoints& face,
                            const CameraMatrices& camera) {
  FaceKeypoints points{};
  const int head = boneOf(model, BoneRole::Head);
  if (head < 0) return points;
  const std::optional<std::array<Vector3, facePointCount>> fitted = fitFaceTemplate(face);
  if (!fitted) return points;
  const Matrix4& headFrame = frames[static_cast<size_t>(head)];
  const Vector3 nose = applyFrame(headFrame, face.nose);
  const Vector3 between = applyFrame(headFrame, (face.rightEar + face.leftEar) * 0.5);
  if (!facesTheEye(camera, nose, nose - between)) return points;
  for (size_t i = 0; i < points.size(); ++i) placeKeypoint(camera, applyFrame(headFrame, (*fitted)[i]), points[i]);
  return points;
}

}  // namespace

OpenPosePerson openPosePerson(const Model& model, const FacePoints& face, const CameraMatrices& camera) {
  OpenPosePerson person;
  person.body = openPoseKeypoints(model, face, camera);
  const std::vector<Matrix4> frames = meshFrames(model);
  person.leftHand = handKeypoints(model, frames, BodySide::Left, camera);
  person.rightHand = handKeypoints(model, frames, BodySide::Right, camera);
  person.face = faceKeypoints(model, frames, face, camera);
  return person;
}
