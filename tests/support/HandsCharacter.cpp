/*
 * Extends the sample character with finger bones, giving tests an archive with more bones than the
 * body alone. handsCharacter() appends them one by one to the description's bone list, taking each
 * parent and joint offset from the hand or from the bone appended just before. The order of its
 * loops therefore fixes the indices that handsCharacterFinger() computes.
 */
#include "support/HandsCharacter.h"

#include <array>
#include <cstdint>

#include "model/BoneRoles.h"
#include "model/FingerRoles.h"
#include "tools/SampleCharacter.h"

namespace {

constexpr std::array<int16_t, fingerJointCount> fingerLengths{12, 9, 7};
constexpr int16_t halfWidth = 2;

// A quad of corners given around its edge, stored in the strip order the drawing takes.
Primitive quad(std::array<int, 4> around, std::array<uint8_t, 3> rgb) {
  // Strip order swaps the last two corners: the face 0, 3, 2, 1 becomes 0, 3, 1, 2.
  const std::array<int, 4> corners{around[0], around[1], around[3], around[2]};
  Primitive p;
  p.code = opaqueQuadCode;
  for (size_t k = 0; k < 4; ++k) {
    // An offset counts 8 per vertex, so corner 7 is stored as 56.
    p.vertexOffsets[k] = static_cast<int16_t>(8 * corners[k]);
    for (size_t c = 0; c < 3; ++c) p.colors[k][c] = rgb[c];
  }
  return p;
}

// A box of the bone's length along its +z, its six faces one colour.
void addBox(BoneDescription& bone, std::array<uint8_t, 3> rgb) {
  bone.hasMesh = true;
  const int16_t w = halfWidth;
  // Vertices 0 to 3 ring the joint end and 4 to 7 the tip, in the same order. The bone's length
  // must be set before this runs.
  for (const int16_t z : {int16_t{0}, bone.length}) {
    for (const std::array<int16_t, 2> xy : {std::array<int16_t, 2>{static_cast<int16_t>(-w), static_cast<int16_t>(-w)},
                                            {w, static_cast<int16_t>(-w)},
                                            {w, w},
                                            {static_cast<int16_t>(-w), w}}) {
      bone.vertices.push_back({xy[0], xy[1], z, 0});
    }
  }
  bone.groups = {{quad({0, 3, 2, 1}, rgb), quad({4, 5, 6, 7}, rgb), quad({0, 1, 5, 4}, rgb), quad({1, 2, 6, 5}, rgb),
                  quad({2, 3, 7, 6}, rgb), quad({3, 0, 4, 7}, rgb)}};
}

}  // namespace

ArchiveDescription handsCharacter() {
  ArchiveDescription description = sampleCharacter();
  for (const BodySide side : {BodySide::Left, BodySide::Right}) {
    const int hand = boneWithRole(BoneRole::Hand, side);
    // Copied out, not held by reference, because the push_back below may move the bones.
    const int16_t handLength = description.bones[static_cast<size_t>(hand)].length;
    for (int finger = 0; finger < fingerCount; ++finger) {
      const bool thumb = finger == static_cast<int>(Finger::Thumb);
      for (int joint = 0; joint < fingerJointCount; ++joint) {
        BoneDescription bone;
        const int index = static_cast<int>(description.bones.size());
        // The bone is appended last in this loop, so index - 1, like bones.back() below, is the
        // finger's previous joint.
        bone.parent = joint == 0 ? hand : index - 1;
        bone.length = fingerLengths[static_cast<size_t>(joint)];
        bone.name = fingerRoleName(side, static_cast<Finger>(finger), joint);
        bone.role = bone.name;
        // The thumb leaves the hand half way down, the others across its end.
        bone.jointOffset = joint == 0
                               ? std::array<int16_t, 3>{static_cast<int16_t>(5 * (finger - 2)), 0,
                                                        static_cast<int16_t>(thumb ? handLength / 2 : handLength)}
                               : std::array<int16_t, 3>{0, 0, description.bones.back().length};
        if (thumb && joint == 0) bone.bindAngles = {0, 3600, 0};
        addBox(bone, {static_cast<uint8_t>(200 - 30 * finger), static_cast<uint8_t>(120 + 60 * joint), 90});
        description.bones.push_back(bone);
      }
    }
  }
  return description;
}
