/*
 * Gives finger roles to the extra joints below each mapped hand, and lists the result as a table.
 * Roles come from the map lines first, then from joint names, then from the shape of the joint
 * chains, and shape is tried only for a hand that still has no role at all. The stages share one
 * RoleGiver, which refuses to replace a role or give it twice, so the earlier source wins. Only a
 * bad map line makes the search fail.
 */
#include "gltf/FingerMapping.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <set>
#include <utility>

#include "gltf/JointNames.h"
#include "gltf/LowerCase.h"
#include "gltf/PrintableText.h"
#include "model/FingerRoles.h"

namespace {

constexpr std::array<std::pair<BodySide, int>, 2> hands{
    {{BodySide::Left, boneWithRole(BoneRole::Hand, BodySide::Left)},
     {BodySide::Right, boneWithRole(BoneRole::Hand, BodySide::Right)}}};
// How near the hand a chain's first joint may lie, as a share of the chain's reach from the
// hand, to be taken for a metacarpal when four or more joints follow the hand.
constexpr double metacarpalShare = 0.25;

// The joint number counts from 0 at the end nearest the hand.
struct FingerRole {
  BodySide side = BodySide::Left;
  Finger finger = Finger::Thumb;
  int joint = 0;
};

// Compares the lower-cased text with each name fingerRoleName can make, so the accepted spellings
// follow that function without a second list. Other text gives nullopt.
std::optional<FingerRole> parseRole(const std::string& name) {
  const std::string wanted = lowerCase(name);
  for (const auto& [side, hand] : hands) {
    for (int finger = 0; finger < fingerCount; ++finger) {
      for (int joint = 0; joint < fingerJointCount; ++joint) {
        if (fingerRoleName(side, static_cast<Finger>(finger), joint) == wanted)
          return FingerRole{side, static_cast<Finger>(finger), joint};
      }
    }
  }
  return std::nullopt;
}

const ImportJoint& jointOf(const ImportScene& scene, int joint) { return scene.joints[static_cast<size_t>(joint)]; }

// Climbs the parents until the root's negative parent. A joint is not below itself.
bool isBelow(const ImportScene& scene, int joint, int ancestor) {
  for (int j = jointOf(scene, joint).parent; j >= 0; j = jointOf(scene, j).parent) {
    if (j == ancestor) return true;
  }
  return false;
}

// The roles being given, each at most once.
struct RoleGiver {
  // boneOfJoint and below return pointers into this vector, so it must not grow or be reordered
  // while they are in use.
  std::vector<ExtraJoint>& extras;
  std::set<std::string> given;

  // On refusal nothing changes. applyLines reports a refusal as an error, while the name and shape
  // stages ignore it and so leave earlier roles standing.
  bool give(ExtraJoint& bone, const FingerRole& role, MappingSource source) {
    const std::string name = fingerRoleName(role.side, role.finger, role.joint);
    if (!bone.role.empty() || given.count(name) > 0) return false;
    bone.role = name;
    bone.roleSource = source;
    given.insert(name);
    return true;
  }

  // Null means that the joint is not an extra bone.
  ExtraJoint* boneOfJoint(int joint) {
    const auto found =
        std::find_if(extras.begin(), extras.end(), [&](const ExtraJoint& e) { return e.joint == joint; });
    return found == extras.end() ? nullptr : &*found;
  }

  // The extra bones below the hand's joint, parents first.
  std::vector<ExtraJoint*> below(const ImportScene& scene, int hand) {
    std::vector<ExtraJoint*> found;
    for (ExtraJoint& bone : extras) {
      if (isBelow(scene, bone.joint, hand)) found.push_back(&bone);
    }
    return found;
  }
};

// Stops at the first bad line with error set; roles given by the lines before it stay in extras.
bool applyLines(const ImportScene& scene, const std::vector<MapLine>& lines, RoleGiver& giver, std::string& error) {
  for (const MapLine& line : lines) {
    const std::optional<FingerRole> role = parseRole(line.bone);
    // A line whose bone is not a finger role is passed over without an error.
    if (!role) continue;
    const std::string where = "--map line " + std::to_string(line.line) + ": ";
    // Joint names must match exactly, letter case included, unlike role names. When several joints
    // share a name, the first in the scene is taken.
    const auto found = std::find_if(scene.joints.begin(), scene.joints.end(),
                                    [&](const ImportJoint& joint) { return joint.name == line.joint; });
    if (found == scene.joints.end()) {
      error = where + "the model has no joint named \"" + line.joint + "\"";
      return false;
    }
    ExtraJoint* bone = giver.boneOfJoint(static_cast<int>(found - scene.joints.begin()));
    if (bone == nullptr) {
      error = where + "joint \"" + line.joint + "\" stands for one of the body's bones or leads to one";
      return false;
    }
    // Fails when two lines name the same role, or when two lines give roles to the same joint.
    if (!giver.give(*bone, *role, MappingSource::MapFile)) {
      error = where + "joint \"" + line.joint + "\" or role " + lowerCase(line.bone) + " is already given";
      return false;
    }
  }
  return true;
}

// Each finger's joints named for it below the hand, from the hand out.
void roleByNames(const ImportScene& scene, BodySide side, int hand, RoleGiver& giver) {
  const std::vector<ExtraJoint*> below = giver.below(scene, hand);
  for (int f = 0; f < fingerCount; ++f) {
    std::vector<std::pair<ExtraJoint*, bool>> named;  // the bone, and whether it is a metacarpal
    for (ExtraJoint* bone : below) {
      const FingerName name = fingerOfName(jointOf(scene, bone->joint).name);
      // Being below the hand already settles the side, so a name marked Middle is accepted for
      // either hand, but one marked for the opposite hand is not.
      if (name.finger == static_cast<Finger>(f) && (name.side == side || name.side == BodySide::Middle) && !name.end)
        named.emplace_back(bone, name.metacarpal);
    }
    const auto metacarpals = std::count_if(named.begin(), named.end(), [](const auto& n) { return n.second; });
    // Metacarpals go only when the other joints can fill the finger by themselves. With three
    // joints to a finger, a metacarpal and three others lose the metacarpal, but a metacarpal and
    // two others keep it as joint 0. This must come before the numbering below.
    if (named.size() - static_cast<size_t>(metacarpals) >= fingerJointCount)
      std::erase_if(named, [](const auto& n) { return n.second; });
    // k advances even when give refuses, so a first joint that already has its role from a map
    // line still leaves the second joint to be numbered 1.
    for (size_t k = 0; k < named.size() && k < fingerJointCount; ++k)
      giver.give(*named[k].first, {side, static_cast<Finger>(f), static_cast<int>(k)}, MappingSource::Name);
  }
}

// The chains of joints below the hand that end in a leaf, each from the joint where it leaves
// the branch before it; a run that branches again (a palm joint) holds chains of its own.
std::vector<std::vector<int>> fingerChains(const ImportScene& scene, int hand) {
  std::vector<std::vector<int>> chains;
  // Branches wait on a stack, so the chains come out in no finger order; roleByShape sorts them.
  std::vector<int> branches{hand};
  while (!branches.empty()) {
    const int branch = branches.back();
    branches.pop_back();
    for (const int child : jointOf(scene, branch).children) {
      // A helper joint here is skipped with all that hangs below it, so that it does not add to
      // the number of chains.
      if (isHelperJoint(jointOf(scene, child).name)) continue;
      std::vector<int> chain{child};
      // Follows single children until a leaf or a fork. A palm joint holding two fingers ends its
      // run at the fork: it enters no chain itself, and each finger starts one.
      while (jointOf(scene, chain.back()).children.size() == 1)
        chain.push_back(jointOf(scene, chain.back()).children[0]);
      if (jointOf(scene, chain.back()).children.empty()) {
        chains.push_back(chain);
      } else {
        branches.push_back(chain.back());
      }
    }
  }
  return chains;
}

// The chain must not be empty, or the division is by zero; fingerChains starts each chain with one
// joint.
Vector3 meanPosition(const ImportScene& scene, const std::vector<int>& chain) {
  Vector3 sum;
  for (const int joint : chain) sum = sum + jointOf(scene, joint).position;
  return sum * (1.0 / static_cast<double>(chain.size()));
}

// The chain's joints that take roles: end joints and, past the thumb, a metacarpal near the
// hand with three or more joints after it left out.
std::vector<int> roleJoints(const ImportScene& scene, int hand, std::vector<int> chain, bool thumb) {
  while (chain.size() > 1 && fingerOfName(jointOf(scene, chain.back()).name).end) chain.pop_back();
  const Vector3& wrist = jointOf(scene, hand).position;
  const double reach = (jointOf(scene, chain.back()).position - wrist).length();
  // With joints 2, 9, 12 and 14 from the wrist, the limit is 0.25 * 14 = 3.5, so the first is
  // dropped and the one at 9 becomes joint 0. Were the first at 4, it would stay and the last
  // joint would get no role.
  if (!thumb && chain.size() > fingerJointCount &&
      (jointOf(scene, chain.front()).position - wrist).length() < metacarpalShare * reach) {
    chain.erase(chain.begin());
  }
  return chain;
}

// Five chains below the hand as its fingers: the thumb farthest towards front, then the others
// by where they leave the hand, front first.
void roleByShape(const ImportScene& scene, BodySide side, int hand, const Vector3& front, RoleGiver& giver) {
  std::vector<std::vector<int>> chains = fingerChains(scene, hand);
  // With another number of chains the hand gets no roles from shape. This also keeps an empty list
  // from max_element below.
  if (chains.size() != static_cast<size_t>(fingerCount)) return;
  const auto thumb = std::max_element(chains.begin(), chains.end(), [&](const auto& a, const auto& b) {
    return meanPosition(scene, a).dot(front) < meanPosition(scene, b).dot(front);
  });
  // The thumb must be in place 0 before roleJoints runs, since c == 0 is what spares it the
  // metacarpal test.
  std::iter_swap(chains.begin(), thumb);
  for (size_t c = 0; c < chains.size(); ++c) chains[c] = roleJoints(scene, hand, chains[c], c == 0);
  // Runs after the trimming, so it compares the first joints that take roles, not dropped
  // metacarpals. The thumb stays out of the sort, and the resulting index is cast to Finger, so
  // that enum's order must be thumb first, then front to back.
  std::stable_sort(chains.begin() + 1, chains.end(), [&](const auto& a, const auto& b) {
    return jointOf(scene, a.front()).position.dot(front) > jointOf(scene, b.front()).position.dot(front);
  });
  for (size_t f = 0; f < chains.size(); ++f) {
    for (size_t k = 0; k < chains[f].size() && k < fingerJointCount; ++k) {
      // A joint that is no extra bone is passed over, but its number is still used up.
      if (ExtraJoint* bone = giver.boneOfJoint(chains[f][k]))
        giver.give(*bone, {side, static_cast<Finger>(f), static_cast<int>(k)}, MappingSource::Shape);
    }
  }
}

}  // namespace

bool isFingerRoleName(const std::string& bone) { return parseRole(bone).has_value(); }

// Changes the roles in extras in place. On false, error tells why and extras may hold the roles of
// the lines before the bad one.
bool findFingerRoles(const ImportScene& scene, const JointMapping& mapping, const std::vector<MapLine>& lines,
                     const Vector3& front, std::vector<ExtraJoint>& extras, std::string& error) {
  RoleGiver giver{extras, {}};
  if (!applyLines(scene, lines, giver, error)) return false;
  for (const auto& [side, handBone] : hands) {
    const int hand = mapping.joint[static_cast<size_t>(handBone)];
    // A hand that no joint was mapped to gets nothing from names or shape.
    if (hand < 0) continue;
    roleByNames(scene, side, hand, giver);
    const std::vector<ExtraJoint*> below = giver.below(scene, hand);
    // A single role from a map line or a name anywhere below this hand rules out guessing by
    // shape; the other hand is judged separately.
    if (std::none_of(below.begin(), below.end(), [](const ExtraJoint* bone) { return !bone->role.empty(); }))
      roleByShape(scene, side, hand, front, giver);
  }
  return true;
}

// Rows run by hand, finger and joint whatever the order of extras, and a role that no bone holds
// has no row.
std::string fingerTable(const ImportScene& scene, const std::vector<ExtraJoint>& extras) {
  std::string table;
  for (const auto& [side, hand] : hands) {
    for (int finger = 0; finger < fingerCount; ++finger) {
      for (int joint = 0; joint < fingerJointCount; ++joint) {
        const std::string role = fingerRoleName(side, static_cast<Finger>(finger), joint);
        const auto found =
            std::find_if(extras.begin(), extras.end(), [&](const ExtraJoint& bone) { return bone.role == role; });
        if (found == extras.end()) continue;
        const char* how = found->roleSource == MappingSource::Name    ? "name"
                          : found->roleSource == MappingSource::Shape ? "shape"
                                                                      : "--map";
        char line[256];
        // The widths pad short texts but do not cut long ones; snprintf limits the whole row to
        // 255 characters.
        std::snprintf(line, sizeof line, "%-12s %-32s %s\n", role.c_str(),
                      printableText(jointOf(scene, found->joint).name).c_str(), how);
        table += line;
      }
    }
  }
  return table;
}
