#include "posing/PoseMirror.h"

#include <cctype>
#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <utility>

#include "model/Model.h"

namespace {

std::string lowered(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// A name's side and what is left of it with the side taken out ("*" in its place, letter case
// ignored), so that two bones are partners when their sides differ and their rests agree.
struct SidedName {
  BodySide side = BodySide::Middle;
  std::string rest;
};

// The side marker's families: an "l_" / "r_" prefix, a ".L" / ".R" or "_l" / "_r" suffix, then
// "Left" / "Right" anywhere in the name or "left" / "right" at its start.
SidedName sidedName(std::string_view name) {
  const auto sideOfLetter = [](char letter) {
    switch (std::tolower(static_cast<unsigned char>(letter))) {
      case 'l': return BodySide::Left;
      case 'r': return BodySide::Right;
      default: return BodySide::Middle;
    }
  };
  if (name.size() >= 2 && name[1] == '_' && sideOfLetter(name[0]) != BodySide::Middle) {
    return {sideOfLetter(name[0]), "*" + lowered(name.substr(2))};
  }
  const size_t n = name.size();
  if (n >= 3 && (name[n - 2] == '.' || name[n - 2] == '_') && sideOfLetter(name[n - 1]) != BodySide::Middle) {
    return {sideOfLetter(name[n - 1]), lowered(name.substr(0, n - 1)) + "*"};
  }
  for (const auto& [word, side] :
       {std::pair{std::string_view("Left"), BodySide::Left}, std::pair{std::string_view("Right"), BodySide::Right}}) {
    const size_t at = name.find(word);
    const bool atStart = lowered(name.substr(0, word.size())) == lowered(word);
    if (at == std::string_view::npos && !atStart) continue;
    const size_t from = atStart ? 0 : at;
    return {side, lowered(name.substr(0, from)) + "*" + lowered(name.substr(from + word.size()))};
  }
  return {};
}

// The bone's side by its name, else by its role (a finger's "l_index1" names the side).
SidedName sidedBone(const Bone& bone) {
  SidedName sided = sidedName(bone.name);
  if (sided.side == BodySide::Middle && !bone.role.empty()) {
    sided = sidedName(bone.role);
    sided.rest = "role " + sided.rest;
  }
  return sided;
}

}  // namespace

BodySide sideOf(std::string_view name) { return sidedName(name).side; }

BodySide sideOfBone(const Bone& bone) { return sidedBone(bone).side; }

std::vector<int> mirrorPartners(const Model& model) {
  const int count = model.boneCount();
  std::vector<int> partners(static_cast<size_t>(count));
  // The right bones of each rest, in index order: a left bone takes the first still unpaired.
  std::map<std::string, std::deque<int>> rights;
  std::vector<SidedName> sided(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    partners[static_cast<size_t>(i)] = i;
    sided[static_cast<size_t>(i)] = sidedBone(model.bone(i));
    if (sided[static_cast<size_t>(i)].side == BodySide::Right) rights[sided[static_cast<size_t>(i)].rest].push_back(i);
  }
  for (int left = 0; left < count; ++left) {
    const SidedName& name = sided[static_cast<size_t>(left)];
    if (name.side != BodySide::Left) continue;
    const auto found = rights.find(name.rest);
    if (found == rights.end() || found->second.empty()) continue;
    const int right = found->second.front();
    found->second.pop_front();
    partners[static_cast<size_t>(left)] = right;
    partners[static_cast<size_t>(right)] = left;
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
    if (partner == i || sideOfBone(model.bone(i)) != side) continue;
    model.bone(partner).orientation = mirrorImage(model.bone(i).orientation);
  }
}
