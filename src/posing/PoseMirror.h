#pragma once

#include <string_view>
#include <vector>

#include "math/Quaternion.h"
#include "model/BoneRoles.h"

struct Bone;
struct Model;

// The side of the body a bone's name puts it on: Left for a name starting with "l_", ending in
// ".L" or "_l", holding "Left" or starting with "left"; Right for "r_", ".R", "_r", "Right",
// "right" (letter case ignored but for "Left" / "Right" inside a name); Middle otherwise.
BodySide sideOf(std::string_view name);
// The side of the bone: its name's, else its role's (a finger role such as "r_index2").
BodySide sideOfBone(const Bone& bone);
// The index of each bone's partner, in bone order: a left bone pairs with the first still
// unpaired right bone whose name is the same with the other side's marker of the same family
// (l_ / r_, .L / .R, _l / _r, Left / Right; letter case ignored), or, for bones whose names
// name no side, whose role is the same with the other side's; a bone without a partner is its
// own. Pairing is both ways, so a bone's partner's partner is the bone itself.
std::vector<int> mirrorPartners(const Model& model);
// The orientation mirrored across the model's x = 0 plane: (x, -y, -z, w).
constexpr Quaternion mirrorImage(const Quaternion& q) { return {q.x, -q.y, -q.z, q.w}; }
// Every bone takes the mirror image of its partner's orientation; doing it twice gives the
// pose back exactly. The model position stays.
void mirrorWholePose(Model& model);
// Every bone on that side gives the mirror image of its orientation to its partner on the
// other side; bones without a partner and the side's own bones keep theirs. None does nothing.
void copySideToPartners(Model& model, BodySide side);
