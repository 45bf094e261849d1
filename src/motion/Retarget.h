#pragma once

#include <span>
#include <string>
#include <vector>

#include "gltf/JointMapping.h"
#include "motion/BvhCapture.h"
#include "motion/PoseKeys.h"

struct Model;

// The capture's hierarchy in its rest pose (every channel zero) as an import scene, y up:
// a capture whose rest pose is taller along z than along y is taken as z-up. End sites are
// joints without a name.
ImportScene captureRestScene(const BvhCapture& capture);

// Keys on the model's 32 human bones (the bone roles table's hierarchy; any bones after them keep
// their rest turns), one per capture
// frame at its time, with the capture's joints mapped to bones as the glTF importer maps
// them (map lines, names, shape). Each mapped spine and limb bone points where its capture
// segment points in the world, the capture's rest pose turned to face the character's front,
// and twists as the capture's joint turned from its rest pose; hands and feet turn against
// their limbs as the capture's do; other bones keep their rest turns. The root takes the
// capture hips' heading and their travel (from the first frame, the height above the first
// frame's lowest joint), scaled by the two pelvis heights, added to the model's position.
// The rest pose is every channel at zero; when its joints cannot be mapped and every joint
// carries position channels (offsets that do not give the skeleton's shape), the pose of
// the first frame is the rest pose. rest holds the model's rest orientations. False with error saying why (a model whose first
// 32 bones are not the human ones, a capture whose limbs cannot be found), keys untouched.
bool retargetCapture(const BvhCapture& capture, const Model& model, std::span<const Quaternion> rest,
                     const std::vector<MapLine>& map, PoseKeys& keys, std::string& error);
