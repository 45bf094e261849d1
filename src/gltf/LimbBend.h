#pragma once

#include <array>
#include <optional>

#include "gltf/SkeletonFit.h"
#include "math/Vector3.h"

// The least bend an imported elbow or knee has at rest, in radians (four degrees).
inline constexpr double restBend = 0.06981317007977318;

// Gives each elbow and knee of targets (in the archive's frame, the character facing -z) a
// rest bend the way a human one bends: where the limb is straight, or nearly so, the joint
// between its upper and lower bone moves off the line so that the forearm folds restBend to
// the front and the lower leg restBend to the back, shoulder or hip and wrist or ankle
// staying where they are. The lower bones lose axes of their own, so each one's rest
// orientation is a pure bend about the hinge and never a turn about its own length.
// starts: where each bone's joint lies, for the bones the model gives one.
void bendLimbsAtRest(std::array<BoneTarget, importedBoneCount>& targets,
                     const std::array<std::optional<Vector3>, importedBoneCount>& starts);
