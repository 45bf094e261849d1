#pragma once

#include <string_view>
#include <vector>

#include "math/Quaternion.h"
#include "model/BoneRoles.h"

struct Model;

// The side of the body a bone's name puts it on: Left for a name starting with "l_", Right for
// "r_" (letter case ignored), Middle otherwise.
BodySide sideOf(std::string_view name);
// The index of each bone's partner, in bone order: a bone starting with l_ pairs with the first
// still unpaired bone whose name is the same with r_ (letter case ignored); a bone without a
// partner is its own. Pairing is both ways, so a bone's partner's partner is the bone itself.
std::vector<int> mirrorPartners(const Model& model);
// The orientation mirrored across the model's x = 0 plane: (x, -y, -z, w).
constexpr Quaternion mirrorImage(const Quaternion& q) { return {q.x, -q.y, -q.z, q.w}; }
// Every bone takes the mirror image of its partner's orientation; doing it twice gives the
// pose back exactly. The model position stays.
void mirrorWholePose(Model& model);
// Every bone on that side gives the mirror image of its orientation to its partner on the
// other side; bones without a partner and the side's own bones keep theirs. None does nothing.
void copySideToPartners(Model& model, BodySide side);
