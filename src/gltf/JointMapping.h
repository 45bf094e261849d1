#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "gltf/ImportScene.h"
#include "model/BoneRoles.h"

// The bones of an imported archive: the 32 of the names table, in the sample's hierarchy.
inline constexpr int importedBoneCount = humanBoneCount;

enum class MappingSource { None, Name, Shape, MapFile };

// Which joint each bone stands for, and how it was chosen.
struct JointMapping {
  std::array<int, importedBoneCount> joint{};  // index into the scene's joints; -1 for none
  std::array<MappingSource, importedBoneCount> source{};
};

// One line of a --map file: a bone name (or a finger role, which findFingerRoles gives) and a
// joint name.
struct MapLine {
  std::string bone;
  std::string joint;
  int line = 0;
};

// Reads a --map file: lines "bone joint" (the joint's name is the rest of the line, so it may
// hold spaces); blank lines and lines starting with # are skipped. Returns false with error
// saying which line is wrong.
bool readJointMap(const std::string& path, std::vector<MapLine>& lines, std::string& error);

// Maps joints to bones: the map lines first (those naming a finger role left out), then names, then the skeleton's shape in its
// bind pose (legs leave the hips downwards, directly, from a pelvis joint below them or from
// a joint above them such as the body's root, the spine upwards, arms leave the upper spine
// sideways, left at +x, or at -x when the toes point to -z); when that leaves parts unfound,
// the shape before the names. A leg's joints, feet among them, may hang beside the hips from
// a joint above them; joints named as twist, roll, IK or helper joints stand for no bone
// (their triangles go with their ancestors'). Returns false with
// error saying what is missing when the legs, spine or arms cannot be found, when a map line
// names an unknown bone or joint, or, without map lines, when the arms do not start above the
// hips or a head found reaches no higher than the arms' start (not a biped: a four-legged
// animal's front legs, or its head carried in front), pointing to --map.
bool mapJoints(const ImportScene& scene, const std::vector<MapLine>& lines, JointMapping& mapping, std::string& error);

// The mapping as a table of bone, joint and how it was chosen, one line per bone.
std::string mappingTable(const ImportScene& scene, const JointMapping& mapping);
