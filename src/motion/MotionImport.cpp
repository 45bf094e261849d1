/*
 * Makes keys for a model out of a BVH capture. readMotionFile loads the capture and captureKeys
 * chooses the way: if the joints match the model's bones by name and parent, the turns are copied
 * bone for bone and frames that interpolation can restore are dropped; otherwise the capture is
 * retargeted. The copying way undoes the change of axes that the BVH writer applies to the root,
 * so the two have to change together.
 */
#include "motion/MotionImport.h"

#include <algorithm>
#include <cmath>

#include "model/Model.h"
#include "motion/BvhRead.h"
#include "motion/BvhWrite.h"
#include "motion/Retarget.h"
#include "motion/Slerp.h"

namespace {

// How far apart, in frames, the kept keys of a capture of the model's own skeleton may lie at
// most; it bounds the work of finding them.
constexpr size_t longestKeyGap = 300;
// Applies to position coordinates and quaternion components alike. The writer's six decimals move
// a coordinate by up to 5e-7, so on a truly linear stretch a frame can differ from its
// interpolation by about 1e-6, which must still count as equal.
constexpr double keptKeyTolerance = 2e-6;

// The bone each capture joint is, -1 for end sites.
std::vector<int> bonesOfJoints(const BvhCapture& capture, const Model& model) {
  std::vector<int> bones(capture.joints.size(), -1);
  for (size_t j = 0; j < capture.joints.size(); ++j) {
    for (size_t b = 0; b < model.bones.size(); ++b) {
      // Joints are matched by name alone. Two joints of one name get the same bone, which
      // isOwnSkeleton then rejects.
      if (!capture.joints[j].endSite && capture.joints[j].name == model.bones[b].name) bones[j] = static_cast<int>(b);
    }
  }
  return bones;
}

bool near(const Quaternion& a, const Quaternion& b) {
  // q and -q are the same rotation, so b is first flipped to a's side; otherwise equal turns of
  // opposite sign would look far apart.
  const double sign = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0.0 ? -1.0 : 1.0;
  return std::fabs(a.x - sign * b.x) <= keptKeyTolerance && std::fabs(a.y - sign * b.y) <= keptKeyTolerance &&
         std::fabs(a.z - sign * b.z) <= keptKeyTolerance && std::fabs(a.w - sign * b.w) <= keptKeyTolerance;
}

// Whether interpolating frames first and last of all gives back every frame between them.
bool inBetweensFollow(const PoseKeys& all, size_t first, size_t last) {
  const auto bones = static_cast<size_t>(all.boneCount);
  for (size_t k = first + 1; k < last; ++k) {
    // Times within a key set are distinct and ascending, so the divisor is above zero and t lies
    // strictly between 0 and 1.
    const double t = (all.times[k] - all.times[first]) / (all.times[last] - all.times[first]);
    const Vector3 p = all.positions[first] * (1.0 - t) + all.positions[last] * t;
    const Vector3 d = p - all.positions[k];
    if (std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}) > keptKeyTolerance) return false;
    for (size_t b = 0; b < bones; ++b) {
      const KeyOrientation& a = all.orientations[first * bones + b];
      const KeyOrientation& z = all.orientations[last * bones + b];
      const KeyOrientation& m = all.orientations[k * bones + b];
      if (!near(slerpShortest({a.x, a.y, a.z, a.w}, {z.x, z.y, z.z, z.w}, t), {m.x, m.y, m.z, m.w})) return false;
    }
  }
  return true;
}

// The keys of all that interpolating their neighbours would not give back.
PoseKeys keptKeys(const PoseKeys& all) {
  // Needs at least one frame, since frame 0 is kept unconditionally.
  const auto bones = static_cast<size_t>(all.boneCount);
  std::vector<size_t> kept{0};
  for (size_t next = 2; next < all.times.size(); ++next) {
    // Each stretch is extended until it fails, and then the frame before the failing one is kept,
    // the furthest that still worked. With frames 0 to 4 and a corner at 2, the stretch 0 to 3
    // fails, 2 is kept, and the result is 0, 2, 4. The gap test comes first and caps a stretch at
    // 300 frames.
    if (next - kept.back() > longestKeyGap || !inBetweensFollow(all, kept.back(), next)) kept.push_back(next - 1);
  }
  // The loop keeps at most the last frame but one, so this adds the final frame without doubling
  // it.
  if (all.times.size() > 1) kept.push_back(all.times.size() - 1);
  PoseKeys result;
  result.boneCount = all.boneCount;
  for (const size_t k : kept) {
    result.times.push_back(all.times[k]);
    result.positions.push_back(all.positions[k]);
    result.orientations.insert(result.orientations.end(),
                               all.orientations.begin() + static_cast<std::ptrdiff_t>(k * bones),
                               all.orientations.begin() + static_cast<std::ptrdiff_t>((k + 1) * bones));
  }
  return result;
}

// Call only when isOwnSkeleton holds: then exactly one joint sets each bone in every frame, and no
// entry of pose is left over from the frame before.
PoseKeys ownSkeletonKeys(const BvhCapture& capture, const Model& model) {
  const std::vector<int> bones = bonesOfJoints(capture, model);
  const size_t n = capture.joints.size();
  std::vector<Quaternion> turns(n);
  std::vector<Vector3> translations(n);
  std::vector<Quaternion> pose(model.bones.size());
  PoseKeys all;
  all.times.reserve(capture.frameCount);
  all.positions.reserve(capture.frameCount);
  all.orientations.reserve(capture.frameCount * model.bones.size());
  for (size_t frame = 0; frame < capture.frameCount; ++frame) {
    bvhFramePose(capture, frame, turns, translations);
    Vector3 position;
    for (size_t j = 0; j < n; ++j) {
      if (bones[j] < 0) continue;
      Quaternion turn = turns[j];
      // Bone 0 is the root. The conjugate reverses the writer's bvhFromModel, and only the root's
      // translation becomes the model position.
      if (bones[j] == 0) {
        turn = bvhFromModel.conjugate() * turn;
        position = bvhFromModel.conjugate().rotate(translations[j]);
      }
      // setKey asserts unit orientations, and the products above can drift slightly from unit
      // length.
      turn.normalize();
      pose[static_cast<size_t>(bones[j])] = turn;
    }
    // Multiplying by the frame number, rather than adding up frame times, keeps rounding errors
    // from growing along the capture.
    setKey(all, static_cast<double>(frame) * capture.frameTime, pose, position);
  }
  return keptKeys(all);
}

}  // namespace

bool isOwnSkeleton(const BvhCapture& capture, const Model& model) {
  const std::vector<int> bones = bonesOfJoints(capture, model);
  std::vector<int> seen(model.bones.size(), 0);
  for (size_t j = 0; j < capture.joints.size(); ++j) {
    if (capture.joints[j].endSite) continue;
    const int bone = bones[j];
    // Refuses a joint that names no bone, and a second joint for a bone already seen.
    if (bone < 0 || seen[static_cast<size_t>(bone)]++ > 0) return false;
    const int parent = capture.joints[j].parent;
    const Bone* boneParent = model.bone(bone).parent;
    const int expected = boneParent == nullptr ? -1 : static_cast<int>(boneParent - model.bones.data());
    // Parents are compared as bone indices, with -1 on both sides for a root, so the order of the
    // joints in the file does not matter.
    if ((parent < 0 ? -1 : bones[static_cast<size_t>(parent)]) != expected) return false;
  }
  // The loop looks only at joints that are present; a bone that the capture lacks shows up here,
  // with a count of 0.
  return std::all_of(seen.begin(), seen.end(), [](int count) { return count == 1; });
}

bool captureKeys(const BvhCapture& capture, const Model& model, std::span<const Quaternion> rest,
                 const std::vector<MapLine>& map, PoseKeys& keys, std::string& error) {
  // On this path rest and map play no part.
  if (isOwnSkeleton(capture, model)) {
    keys = ownSkeletonKeys(capture, model);
    return true;
  }
  return retargetCapture(capture, model, rest, map, keys, error);
}

FileReadResult readMotionFile(const std::string& path, const Model& model, std::span<const Quaternion> rest,
                              const std::vector<MapLine>& map, PoseKeys& keys, std::string& error) {
  BvhCapture capture;
  const FileReadResult result = readBvhFile(path, capture, error);
  if (result != FileReadResult::Read) return result;
  if (!captureKeys(capture, model, rest, map, keys, error)) {
    // readBvhFile names the file in its own errors; those from captureKeys do not, so the path is
    // added here.
    error = path + ": " + error;
    return FileReadResult::Refused;
  }
  return FileReadResult::Read;
}
