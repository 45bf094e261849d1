/*
 * Mirrors poses between left and right by pairing bones by name and passing orientations through
 * mirrorImage. Both pose functions build the pairing afresh and walk it by bone index, with an
 * unpaired bone mapped to itself. They change orientations only.
 */
#include "posing/PoseMirror.h"

#include <cctype>
#include <cstddef>

#include "model/Model.h"

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The cast matters where char is signed: tolower is undefined for negative values other than
    // EOF.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The name after its two-character side prefix.
std::string_view sideless(std::string_view name) { return name.substr(2); }

}  // namespace

BodySide sideOf(std::string_view name) {
  if (name.size() < 2 || name[1] != '_') return BodySide::Middle;
  switch (std::tolower(static_cast<unsigned char>(name[0]))) {
    case 'l': return BodySide::Left;
    case 'r': return BodySide::Right;
    default: return BodySide::Middle;
  }
}

std::vector<int> mirrorPartners(const Model& model) {
  const int count = model.boneCount();
  std::vector<int> partners(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) partners[static_cast<size_t>(i)] = i;
  for (int left = 0; left < count; ++left) {
    const std::string& leftName = model.bone(left).name;
    if (sideOf(leftName) != BodySide::Left) continue;
    for (int right = 0; right < count; ++right) {
      const std::string& rightName = model.bone(right).name;
      // A right bone still mapped to itself is free. With l_arm, L_Arm and r_arm in that order,
      // l_arm takes r_arm and L_Arm stays its own partner.
      if (partners[static_cast<size_t>(right)] != right || sideOf(rightName) != BodySide::Right) continue;
      if (!sameIgnoringCase(sideless(leftName), sideless(rightName))) continue;
      partners[static_cast<size_t>(left)] = right;
      partners[static_cast<size_t>(right)] = left;
      break;
    }
  }
  return partners;
}

void mirrorWholePose(Model& model) {
  const std::vector<int> partners = mirrorPartners(model);
  for (int i = 0; i < model.boneCount(); ++i) {
    const int partner = partners[static_cast<size_t>(i)];
    if (partner < i) continue;  // the pair was swapped from its first bone
    Bone& bone = model.bone(i);
    Bone& other = model.bone(partner);
    // Saved because the next line overwrites it. For an unpaired bone both references are the same
    // bone, and working from the saved value mirrors it once instead of twice.
    const Quaternion mine = bone.orientation;
    bone.orientation = mirrorImage(other.orientation);
    other.orientation = mirrorImage(mine);
  }
}

void copySideToPartners(Model& model, BodySide side) {
  if (side == BodySide::Middle) return;
  const std::vector<int> partners = mirrorPartners(model);
  for (int i = 0; i < model.boneCount(); ++i) {
    const int partner = partners[static_cast<size_t>(i)];
    // Without the first test an unpaired bone on this side would be mirrored onto itself.
    if (partner == i || sideOf(model.bone(i).name) != side) continue;
    model.bone(partner).orientation = mirrorImage(model.bone(i).orientation);
  }
}
