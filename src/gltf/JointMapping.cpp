#include "gltf/JointMapping.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <tuple>

#include "gltf/FingerMapping.h"
#include "gltf/JointNames.h"
#include "gltf/LowerCase.h"
#include "gltf/PrintableText.h"
#include "model/BoneNames.h"
#include "model/SafeFileRead.h"

namespace {

constexpr int hip = boneWithRole(BoneRole::Hip);
constexpr int torso = boneWithRole(BoneRole::Torso);
constexpr int head = boneWithRole(BoneRole::Head);
// The first bone of each arm chain (clavicle, shoulder, upper, lower, hand) and leg chain
// (socket, upper, lower, ankle, foot).
constexpr int leftArm = boneWithRole(BoneRole::Clavicle, BodySide::Left);
constexpr int rightArm = boneWithRole(BoneRole::Clavicle, BodySide::Right);
constexpr int leftLeg = boneWithRole(BoneRole::HipSocket, BodySide::Left);
constexpr int rightLeg = boneWithRole(BoneRole::HipSocket, BodySide::Right);
constexpr size_t mapFileLimit = size_t{1} << 20;

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

int boneNamed(const std::string& name) {
  for (size_t i = 0; i < boneNames.size(); ++i) {
    if (lowerCase(name) == boneNames[i]) return static_cast<int>(i);
  }
  return -1;
}

// The mapping being built, with what it needs to know of the skeleton.
struct Mapper {
  const ImportScene& scene;
  JointMapping& mapping;
  std::vector<int> depth;
  std::vector<bool> used;
  std::vector<bool> helper;  // twist, roll, IK and helper joints, by their names: never a bone's

  bool isBelow(int joint, int ancestor) const {
    for (int j = scene.joints[static_cast<size_t>(joint)].parent; j >= 0;
         j = scene.joints[static_cast<size_t>(j)].parent) {
      if (j == ancestor) return true;
    }
    return false;
  }

  // The joint of the nearest bone above bone that has one, not counting the root; -1 for none.
  int mappedAncestorJoint(int bone) const {
    for (int b = boneRoles[static_cast<size_t>(bone)].parent; b > 0; b = boneRoles[static_cast<size_t>(b)].parent) {
      if (mapping.joint[static_cast<size_t>(b)] >= 0) return mapping.joint[static_cast<size_t>(b)];
    }
    return -1;
  }

  // Whether the joint hangs from a joint above the hips, beside them: a leg or a foot hung
  // from the body's root or a mid-body joint.
  bool besideHips(int joint) const {
    const int hips = mapping.joint[hip];
    return hips >= 0 && joint != hips && !isBelow(joint, hips) && !isBelow(hips, joint);
  }

  // A joint fits a bone when it lies below the joint of the bone's nearest mapped ancestor,
  // or, for a leg's bone when beside allows it, beside the hips.
  bool fits(int bone, int joint, bool beside) const {
    const int above = mappedAncestorJoint(bone);
    return above < 0 || isBelow(joint, above) || (beside && isLegBone(bone) && besideHips(joint));
  }

  static bool isLegBone(int bone) {
    switch (boneRoles[static_cast<size_t>(bone)].role) {
      case BoneRole::HipSocket:
      case BoneRole::UpperLeg:
      case BoneRole::LowerLeg:
      case BoneRole::Ankle:
      case BoneRole::Toe: return true;
      default: return false;
    }
  }

  bool assign(int bone, int joint, MappingSource source, bool beside = true) {
    const auto b = static_cast<size_t>(bone);
    if (joint < 0 || mapping.joint[b] >= 0 || used[static_cast<size_t>(joint)] || helper[static_cast<size_t>(joint)] ||
        !fits(bone, joint, beside)) {
      return false;
    }
    mapping.joint[b] = joint;
    mapping.source[b] = source;
    used[static_cast<size_t>(joint)] = true;
    return true;
  }

  const Vector3& at(int joint) const { return scene.joints[static_cast<size_t>(joint)].position; }
  const std::vector<int>& children(int joint) const { return scene.joints[static_cast<size_t>(joint)].children; }
};

// Bones named as the names table names them, in a rig that uses the table's names (a single
// "head" or "hip" in another convention is left to the other rules).
void mapExactNames(Mapper& m) {
  std::vector<int> bones;
  for (const ImportJoint& joint : m.scene.joints) bones.push_back(boneNamed(joint.name));
  if (std::count_if(bones.begin(), bones.end(), [](int bone) { return bone >= 0; }) < importedBoneCount / 2) return;
  for (size_t j = 0; j < bones.size(); ++j) {
    if (bones[j] >= 0) m.assign(bones[j], static_cast<int>(j), MappingSource::Name);
  }
}

// Joints of one kind, shallowest first.
std::vector<int> jointsOfKind(const Mapper& m, const std::vector<JointKind>& kinds, BodyPart part, BodySide side) {
  std::vector<int> found;
  for (size_t j = 0; j < kinds.size(); ++j) {
    if (kinds[j].part == part && kinds[j].side == side) found.push_back(static_cast<int>(j));
  }
  std::stable_sort(found.begin(), found.end(),
                   [&](int a, int b) { return m.depth[static_cast<size_t>(a)] < m.depth[static_cast<size_t>(b)]; });
  return found;
}

// The first candidate that fits below the bone's mapped ancestor, else the first beside the hips.
void assignFirst(Mapper& m, int bone, const std::vector<int>& candidates) {
  for (const bool beside : {false, true}) {
    for (const int joint : candidates) {
      if (m.assign(bone, joint, MappingSource::Name, beside)) return;
    }
  }
}

// Bones found from the words of the joints' names, in the usual rig conventions.
void mapByNames(Mapper& m) {
  std::vector<JointKind> kinds;
  for (const ImportJoint& joint : m.scene.joints) kinds.push_back(classifyJointName(joint.name));
  const auto of = [&](BodyPart part, BodySide side = BodySide::Middle) { return jointsOfKind(m, kinds, part, side); };
  assignFirst(m, hip, of(BodyPart::Hips));
  assignFirst(m, torso, of(BodyPart::Spine));
  // The head bone turns at the neck when there is one, so the neck moves with the head.
  assignFirst(m, head, of(BodyPart::Neck));
  assignFirst(m, head, of(BodyPart::Head));
  constexpr std::array<std::tuple<BodySide, int, int>, 2> sides{
      {{BodySide::Left, leftArm, leftLeg}, {BodySide::Right, rightArm, rightLeg}}};
  for (const auto& [side, arm, leg] : sides) {
    const std::vector<int> upperArms = of(BodyPart::UpperArm, side);
    const std::vector<int> foreArms = of(BodyPart::ForeArm, side);
    const std::vector<int> clavicles = of(BodyPart::Clavicle, side);
    const std::vector<int> shoulders = of(BodyPart::Shoulder, side);
    assignFirst(m, arm, clavicles.empty() ? shoulders : clavicles);
    const std::vector<int> arms = of(BodyPart::Arm, side);
    // With no joint named for the upper arm, a "shoulder" below a collar is the upper arm.
    const bool shoulderIsUpperArm = upperArms.empty() && arms.empty() && !clavicles.empty();
    assignFirst(m, arm + 2, !upperArms.empty() ? upperArms : shoulderIsUpperArm ? shoulders : arms);
    assignFirst(m, arm + 3, foreArms.empty() && !upperArms.empty() ? arms : foreArms);
    assignFirst(m, arm + 4, of(BodyPart::Hand, side));
    const std::vector<int> upperLegs = of(BodyPart::UpperLeg, side);
    const std::vector<int> lowerLegs = of(BodyPart::LowerLeg, side);
    assignFirst(m, leg + 1, upperLegs.empty() ? of(BodyPart::Leg, side) : upperLegs);
    assignFirst(m, leg + 2, lowerLegs.empty() && !upperLegs.empty() ? of(BodyPart::Leg, side) : lowerLegs);
    assignFirst(m, leg + 3, of(BodyPart::Foot, side));
    assignFirst(m, leg + 4, of(BodyPart::Toe, side));
  }
}

// The skeleton's shape in its bind pose: where each joint's subtree reaches.
struct Shape {
  std::vector<double> lowest;   // per joint: the lowest y in its subtree
  std::vector<double> highest;  // per joint: the highest y in its subtree
  double height = 1.0;          // of the whole skeleton
  double floorY = 0.0;          // the lowest y of the whole skeleton
};

Shape shapeOf(const ImportScene& scene) {
  Shape shape;
  const size_t n = scene.joints.size();
  shape.lowest.resize(n);
  shape.highest.resize(n);
  double minY = std::numeric_limits<double>::max();
  double maxY = std::numeric_limits<double>::lowest();
  for (size_t j = 0; j < n; ++j) {
    shape.lowest[j] = shape.highest[j] = scene.joints[j].position.y;
    minY = std::min(minY, scene.joints[j].position.y);
    maxY = std::max(maxY, scene.joints[j].position.y);
  }
  // Joints come parents first, so one pass from the end gathers every subtree.
  for (size_t j = n; j-- > 0;) {
    const int parent = scene.joints[j].parent;
    if (parent < 0) continue;
    shape.lowest[static_cast<size_t>(parent)] = std::min(shape.lowest[static_cast<size_t>(parent)], shape.lowest[j]);
    shape.highest[static_cast<size_t>(parent)] = std::max(shape.highest[static_cast<size_t>(parent)], shape.highest[j]);
  }
  if (maxY > minY) shape.height = maxY - minY;
  if (n > 0) shape.floorY = minY;
  return shape;
}

// Follows a chain from start, each step to the child whose subtree scores highest.
template <typename Score>
std::vector<int> followChain(const Mapper& m, int start, Score score) {
  std::vector<int> chain{start};
  for (int joint = start; !m.children(joint).empty();) {
    const std::vector<int>& children = m.children(joint);
    joint = *std::max_element(children.begin(), children.end(), [&](int a, int b) { return score(a) < score(b); });
    chain.push_back(joint);
  }
  return chain;
}

// The largest distance from point to a joint of the subtree at joint, or its largest |x| offset.
double reach(const Mapper& m, int joint, const Vector3& point, bool sideways) {
  double best = sideways ? std::fabs(m.at(joint).x - point.x) : (m.at(joint) - point).length();
  for (const int child : m.children(joint)) best = std::max(best, reach(m, child, point, sideways));
  return best;
}

// Where in a limb's chain its two long bones start: the pair of consecutive segments with
// the greatest length together.
size_t longPair(const Mapper& m, const std::vector<int>& chain) {
  size_t best = 0;
  double bestLength = -1.0;
  for (size_t i = 0; i + 2 < chain.size(); ++i) {
    const double length =
        (m.at(chain[i + 1]) - m.at(chain[i])).length() + (m.at(chain[i + 2]) - m.at(chain[i + 1])).length();
    if (length > bestLength) {
      best = i;
      bestLength = length;
    }
  }
  return best;
}

double meanX(const Mapper& m, const std::vector<int>& chain) {
  if (chain.empty()) return 0.0;
  double sum = 0.0;
  for (const int joint : chain) sum += m.at(joint).x;
  return sum / static_cast<double>(chain.size());
}

void assignShape(Mapper& m, int bone, const std::vector<int>& chain, size_t index) {
  if (index < chain.size()) m.assign(bone, chain[index], MappingSource::Shape);
}

void mapLimb(Mapper& m, int firstBone, const std::vector<int>& chain, bool arm) {
  const size_t upper = longPair(m, chain);
  if (upper >= 1) assignShape(m, firstBone, chain, 0);
  if (arm && upper >= 2) assignShape(m, firstBone + 1, chain, upper - 1);
  assignShape(m, firstBone + (arm ? 2 : 1), chain, upper);
  assignShape(m, firstBone + (arm ? 3 : 2), chain, upper + 1);
  assignShape(m, firstBone + (arm ? 4 : 3), chain, upper + 2);
  if (!arm) assignShape(m, firstBone + 4, chain, upper + 3);
}

// Two limb chains as left and right: the left one lies at the larger x when the character
// faces +z (facing 1), at the smaller x when it faces -z (facing -1).
void mapLimbPair(Mapper& m, int leftBone, int rightBone, std::vector<int> a, std::vector<int> b, bool arm,
                 double facing) {
  if (facing * meanX(m, a) < facing * meanX(m, b)) std::swap(a, b);
  mapLimb(m, leftBone, a, arm);
  mapLimb(m, rightBone, b, arm);
}

// Which way the character faces, from where its toes point: -1 when the joints past the
// ankles lie clearly towards -z, else 1 (+z, as glTF characters are meant to face).
double facingOfFeet(const Mapper& m, const Shape& shape, const std::vector<std::vector<int>>& legs) {
  double forward = 0.0;
  for (const std::vector<int>& chain : legs) {
    const size_t ankle = longPair(m, chain) + 2;
    if (ankle + 1 < chain.size()) forward += m.at(chain.back()).z - m.at(chain[ankle]).z;
  }
  return forward < -0.01 * shape.height ? -1.0 : 1.0;
}

// Where the legs start below height low: each child of joint but skip whose subtree reaches
// below low is a leg, or, when two or more of that child's own children reach so far down,
// holds the legs as a pelvis does.
void legsBelow(const Mapper& m, const Shape& shape, int joint, int skip, double low, std::vector<int>& legs) {
  const auto reachesDown = [&](int j) { return shape.lowest[static_cast<size_t>(j)] < low; };
  for (const int child : m.children(joint)) {
    if (child == skip || !reachesDown(child)) continue;
    std::vector<int> below;
    for (const int grandchild : m.children(child)) {
      if (reachesDown(grandchild)) below.push_back(grandchild);
    }
    if (below.size() >= 2) {
      legs.insert(legs.end(), below.begin(), below.end());
    } else {
      legs.push_back(child);
    }
  }
}

// The hips: the shallowest joint with a subtree reaching well above it and two legs reaching
// well below it, hung from it or from a joint above it (the body's root, a mid-body joint).
int findHips(const Mapper& m, const Shape& shape, std::vector<int>& legs, int& spine) {
  std::vector<int> order(m.scene.joints.size());
  for (size_t j = 0; j < order.size(); ++j) order[j] = static_cast<int>(j);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return m.depth[static_cast<size_t>(a)] < m.depth[static_cast<size_t>(b)]; });
  for (const int joint : order) {
    const std::vector<int>& children = m.children(joint);
    if (children.empty()) continue;
    const double y = m.at(joint).y;
    const int up = *std::max_element(children.begin(), children.end(), [&](int a, int b) {
      return shape.highest[static_cast<size_t>(a)] < shape.highest[static_cast<size_t>(b)];
    });
    if (shape.highest[static_cast<size_t>(up)] < y + 0.1 * shape.height) continue;
    const double low = y - 0.25 * shape.height;
    std::vector<int> down;
    legsBelow(m, shape, joint, up, low, down);
    for (int from = joint, above = m.scene.joints[static_cast<size_t>(joint)].parent; above >= 0 && down.size() < 2;
         from = above, above = m.scene.joints[static_cast<size_t>(above)].parent) {
      legsBelow(m, shape, above, from, low, down);
    }
    if (down.size() < 2) continue;
    std::sort(down.begin(), down.end(), [&](int a, int b) {
      return shape.lowest[static_cast<size_t>(a)] < shape.lowest[static_cast<size_t>(b)];
    });
    legs = {down[0], down[1]};
    spine = up;
    return joint;
  }
  return -1;
}

// The chain without its twist, roll and helper joints, which a limb's bones pass over.
std::vector<int> withoutHelpers(const Mapper& m, std::vector<int> chain) {
  std::erase_if(chain, [&](int joint) { return m.helper[static_cast<size_t>(joint)]; });
  return chain;
}

// A leg's chain that stops short of the floor (its foot hung elsewhere, from the body's root
// or a joint above the hips), continued with its foot: the free joint hung beside the hips
// whose subtree lies wholly below the chain's last joint (the knee) and reaches near the floor,
// nearer this knee than the other leg's and no farther from it sideways than the thigh is long;
// then the foot's own chain towards the floor.
void addHungFoot(const Mapper& m, const Shape& shape, int hips, std::vector<int>& chain, int otherKnee) {
  const auto nearFloor = [&](double y) { return y < shape.floorY + 0.15 * shape.height; };
  if (chain.size() < 2 || otherKnee < 0 || nearFloor(shape.lowest[static_cast<size_t>(chain.back())])) return;
  const Vector3& knee = m.at(chain.back());
  const double thigh = (knee - m.at(chain[chain.size() - 2])).length();
  const auto sideways = [&](int joint, const Vector3& to) {
    return std::hypot(m.at(joint).x - to.x, m.at(joint).z - to.z);
  };
  int foot = -1;
  for (int above = m.scene.joints[static_cast<size_t>(hips)].parent; above >= 0;
       above = m.scene.joints[static_cast<size_t>(above)].parent) {
    for (const int child : m.children(above)) {
      const auto c = static_cast<size_t>(child);
      if (m.used[c] || m.helper[c] || shape.highest[c] >= knee.y || !nearFloor(m.at(child).y) ||
          sideways(child, knee) > thigh || sideways(child, knee) >= sideways(child, m.at(otherKnee))) {
        continue;
      }
      if (foot < 0 || sideways(child, knee) < sideways(foot, knee)) foot = child;
    }
  }
  if (foot < 0) return;
  const auto lowest = [&](int j) { return -shape.lowest[static_cast<size_t>(j)]; };
  for (const int joint : withoutHelpers(m, followChain(m, foot, lowest))) chain.push_back(joint);
}

// Bones found from the skeleton's shape, for those the names left unmapped.
void mapByShape(Mapper& m) {
  const Shape shape = shapeOf(m.scene);
  std::vector<int> legs;
  int spineStart = -1;
  const int hips = findHips(m, shape, legs, spineStart);
  if (hips < 0) return;
  m.assign(hip, hips, MappingSource::Shape);
  const auto lowest = [&](int j) { return -shape.lowest[static_cast<size_t>(j)]; };
  std::vector<std::vector<int>> legChains{withoutHelpers(m, followChain(m, legs[0], lowest)),
                                          withoutHelpers(m, followChain(m, legs[1], lowest))};
  const auto last = [](const std::vector<int>& chain) { return chain.empty() ? -1 : chain.back(); };
  const std::array<int, 2> knees{last(legChains[0]), last(legChains[1])};
  addHungFoot(m, shape, hips, legChains[0], knees[1]);
  addHungFoot(m, shape, hips, legChains[1], knees[0]);
  const double facing = facingOfFeet(m, shape, legChains);
  mapLimbPair(m, leftLeg, rightLeg, legChains[0], legChains[1], false, facing);
  const auto highest = [&](int j) { return shape.highest[static_cast<size_t>(j)]; };
  const std::vector<int> spine = followChain(m, spineStart, highest);
  m.assign(torso, spine[0], MappingSource::Shape);
  for (size_t k = 0; k < spine.size(); ++k) {
    const int branch = spine[k];
    std::vector<std::pair<double, int>> sideways;
    for (const int child : m.children(branch)) {
      if (k + 1 < spine.size() && child == spine[k + 1]) continue;
      const double extent = reach(m, child, m.at(branch), true);
      if (extent > 0.15 * shape.height) sideways.emplace_back(extent, child);
    }
    if (sideways.size() < 2) continue;
    std::sort(sideways.rbegin(), sideways.rend());
    const Vector3 from = m.at(branch);
    const auto farthest = [&](int j) { return reach(m, j, from, false); };
    mapLimbPair(m, leftArm, rightArm, withoutHelpers(m, followChain(m, sideways[0].second, farthest)),
                withoutHelpers(m, followChain(m, sideways[1].second, farthest)), true, facing);
    if (k + 1 < spine.size()) m.assign(head, spine[k + 1], MappingSource::Shape);
    return;
  }
}

bool applyMapLines(Mapper& m, const std::vector<MapLine>& lines, std::string& error) {
  for (const MapLine& line : lines) {
    if (isFingerRoleName(line.bone)) continue;  // given once the bones beyond the 32 are known
    const std::string where = "--map line " + std::to_string(line.line) + ": ";
    const int bone = boneNamed(line.bone);
    if (bone < 0) {
      error = where + "no bone is named \"" + line.bone + "\"";
      return false;
    }
    const auto found = std::find_if(m.scene.joints.begin(), m.scene.joints.end(),
                                    [&](const ImportJoint& joint) { return joint.name == line.joint; });
    if (found == m.scene.joints.end()) {
      error = where + "the model has no joint named \"" + line.joint + "\"";
      return false;
    }
    const auto joint = static_cast<size_t>(found - m.scene.joints.begin());
    if (m.used[joint]) {
      error = where + "joint \"" + line.joint + "\" is already given to another bone";
      return false;
    }
    // A map line is followed as written, wherever its joint lies.
    m.mapping.joint[static_cast<size_t>(bone)] = static_cast<int>(joint);
    m.mapping.source[static_cast<size_t>(bone)] = MappingSource::MapFile;
    m.used[joint] = true;
  }
  return true;
}

constexpr const char* mapHint = "; to import it anyway, give its joints with --map FILE (lines \"bone joint\")";

// Whether the arms start clearly above the hips, as a biped's do; a four-legged animal's
// front legs, taken for arms, start at about the height of its hips.
bool armsAboveHips(const ImportScene& scene, const Shape& shape, const JointMapping& mapping, std::string& error) {
  const double hips = scene.joints[static_cast<size_t>(mapping.joint[hip])].position.y;
  std::string low;
  for (const int arm : {leftArm + 2, rightArm + 2}) {
    const int joint = mapping.joint[static_cast<size_t>(arm)];
    if (scene.joints[static_cast<size_t>(joint)].position.y < hips + 0.15 * shape.height) {
      low += std::string(low.empty() ? "" : ", ") + boneNames[static_cast<size_t>(arm)] + " at joint \"" +
             scene.joints[static_cast<size_t>(joint)].name + "\"";
    }
  }
  if (low.empty()) return true;
  error = "the model is not a biped: its arms (" + low +
          ") start no higher than its hips, as a four-legged animal's front legs do" + mapHint;
  return false;
}

// Whether the head, when one is found, reaches above where the arms start, as a biped's does;
// a head that hangs lower is an animal's carried in front of its body.
bool headOnTop(const ImportScene& scene, const Shape& shape, const JointMapping& mapping, std::string& error) {
  const int joint = mapping.joint[head];
  if (joint < 0) return true;
  double shoulders = std::numeric_limits<double>::lowest();
  for (const int arm : {leftArm + 2, rightArm + 2}) {
    shoulders =
        std::max(shoulders, scene.joints[static_cast<size_t>(mapping.joint[static_cast<size_t>(arm)])].position.y);
  }
  if (shape.highest[static_cast<size_t>(joint)] > shoulders) return true;
  error = "the model is not a biped: its head (joint \"" + scene.joints[static_cast<size_t>(joint)].name +
          "\") reaches no higher than where its arms start" + mapHint;
  return false;
}

// Whether the mapped skeleton stands as a biped: arms above the hips, the head on top.
bool standsAsBiped(const ImportScene& scene, const JointMapping& mapping, std::string& error) {
  const Shape shape = shapeOf(scene);
  return armsAboveHips(scene, shape, mapping, error) && headOnTop(scene, shape, mapping, error);
}

// Which bones of a part are missing and, where any are found, which joints the part has:
// "l_arm_upper; found l_arm1 at \"LeftCollar\", ...".
std::string partReport(const ImportScene& scene, const JointMapping& mapping, std::initializer_list<int> needed,
                       int first, int last) {
  std::string missing;
  for (const int bone : needed) {
    if (mapping.joint[static_cast<size_t>(bone)] < 0)
      missing += std::string(missing.empty() ? "" : ", ") + boneNames[static_cast<size_t>(bone)];
  }
  if (missing.empty()) return "";
  std::string found;
  for (int bone = first; bone <= last; ++bone) {
    const int joint = mapping.joint[static_cast<size_t>(bone)];
    if (joint < 0) continue;
    found += std::string(found.empty() ? "; found " : ", ") + boneNames[static_cast<size_t>(bone)] + " at \"" +
             printableText(scene.joints[static_cast<size_t>(joint)].name) + "\"";
  }
  return missing + found;
}

bool checkFound(const ImportScene& scene, const JointMapping& mapping, std::string& error) {
  std::string missing;
  const auto need = [&](const char* part, std::initializer_list<int> needed, int first, int last) {
    const std::string report = partReport(scene, mapping, needed, first, last);
    if (!report.empty()) missing += std::string(missing.empty() ? "" : "; ") + part + " (" + report + ")";
  };
  need("the hips", {hip}, hip, hip);
  if (mapping.joint[torso] < 0 && mapping.joint[head] < 0) need("the spine", {torso, head}, torso, head);
  need("the left leg", {leftLeg + 1, leftLeg + 2}, leftLeg, leftLeg + 4);
  need("the right leg", {rightLeg + 1, rightLeg + 2}, rightLeg, rightLeg + 4);
  need("the left arm", {leftArm + 2, leftArm + 3}, leftArm, leftArm + 4);
  need("the right arm", {rightArm + 2, rightArm + 3}, rightArm, rightArm + 4);
  if (missing.empty()) return true;
  error = "no joints found for " + missing +
          "; name the joints as a humanoid rig does, or give them with --map FILE (lines \"bone joint\")";
  return false;
}

}  // namespace

bool readJointMap(const std::string& path, std::vector<MapLine>& lines, std::string& error) {
  lines.clear();
  std::vector<uint8_t> bytes;
  if (readRegularFile(path, mapFileLimit, bytes, error) != FileReadResult::Read) return false;
  const std::string text(bytes.begin(), bytes.end());
  size_t start = 0;
  for (int number = 1; start <= text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = trimmed(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    const size_t gap = line.find_first_of(" \t");
    if (gap == std::string::npos) {
      error = path + ": line " + std::to_string(number) + ": expected \"bone joint\"";
      return false;
    }
    lines.push_back({line.substr(0, gap), trimmed(line.substr(gap)), number});
  }
  return true;
}

bool mapJoints(const ImportScene& scene, const std::vector<MapLine>& lines, JointMapping& mapping, std::string& error) {
  mapping.joint.fill(-1);
  mapping.source.fill(MappingSource::None);
  Mapper m{scene, mapping, std::vector<int>(scene.joints.size(), 0), std::vector<bool>(scene.joints.size(), false),
           std::vector<bool>(scene.joints.size(), false)};
  for (size_t j = 0; j < scene.joints.size(); ++j) {
    m.helper[j] = isHelperJoint(scene.joints[j].name);
    const int parent = scene.joints[j].parent;
    m.depth[j] = parent < 0 ? 0 : m.depth[static_cast<size_t>(parent)] + 1;
  }
  if (!applyMapLines(m, lines, error)) return false;
  const JointMapping fromLines = mapping;
  const std::vector<bool> usedByLines = m.used;
  mapExactNames(m);
  mapByNames(m);
  mapByShape(m);
  if (!checkFound(scene, mapping, error)) {
    // Names that fit a humanoid only in part can give a bone a joint the shape shows to be
    // another's: the shape then comes first and the names fill in what it leaves.
    std::string shapeFirstError;
    const JointMapping namesFirst = mapping;
    mapping = fromLines;
    m.used = usedByLines;
    mapByShape(m);
    mapExactNames(m);
    mapByNames(m);
    if (!checkFound(scene, mapping, shapeFirstError)) {
      mapping = namesFirst;
      return false;
    }
    error.clear();
  }
  return !lines.empty() || standsAsBiped(scene, mapping, error);
}

std::string mappingTable(const ImportScene& scene, const JointMapping& mapping) {
  std::string table = "bone         joint                            chosen by\n";
  for (size_t bone = 0; bone < mapping.joint.size(); ++bone) {
    const int joint = mapping.joint[bone];
    const char* how = "";
    switch (mapping.source[bone]) {
      case MappingSource::Name: how = "name"; break;
      case MappingSource::Shape: how = "shape"; break;
      case MappingSource::MapFile: how = "--map"; break;
      case MappingSource::None: how = "-"; break;
    }
    char line[256];
    std::snprintf(line, sizeof line, "%-12s %-32s %s\n", boneNames[bone],
                  joint < 0 ? "-" : printableText(scene.joints[static_cast<size_t>(joint)].name).c_str(), how);
    table += line;
  }
  return table;
}
