#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/ArchiveDescription.h"
#include "gltf/ImportScene.h"
#include "gltf/JointMapping.h"
#include "gltf/MeshBudget.h"

// The sample character's height in model units, from its lowest vertex to its highest in the
// bind pose: what an imported character is scaled to unless told otherwise.
inline constexpr double sampleCharacterHeight = 525.743;
// The heights an imported character may be given; taller ones overflow the 16-bit fields.
inline constexpr double minImportHeight = 1.0;
inline constexpr double maxImportHeight = 10000.0;

struct ImportOptions {
  // The character's height in model units; 0: the sample's, or for the program's own export
  // the size it was exported at.
  double height = 0.0;
  std::vector<MapLine> map;  // overrides of the joint-to-bone mapping
};

// What the import did, for the person running it.
struct ImportReport {
  // Bone, joint and how it was chosen, one line per bone of the 32, then one per finger role found.
  std::string mappingTable;
  size_t triangles = 0;  // in the model
  // In the archive, a quad counting as two; opened directly, every triangle.
  size_t trianglesKept = 0;
  // Rounding of lengths and corners (opened directly, of lengths alone), in model units.
  double largestPositionError = 0.0;
  double largestAngleError = 0.0;  // rounding of the bind pose, in 4096ths of a turn
  // Each bone's orientation at start-up, by index (the 32, then those beyond): the pose it
  // was saved in where the model is the program's own export, else its rest orientation.
  std::vector<Quaternion> startPose;
};

// Where an import put a model's triangles: what drawing the model's own triangles on the
// archive's bones needs.
struct ImportPlacement {
  // A scene point p lies at turn.rotate(p - origin) * scale in the model's frame.
  Vector3 origin;
  Quaternion turn = identity;
  double scale = 1.0;
  std::vector<int> boneOfJoint;     // per joint: its bone, else its nearest ancestor's
  std::vector<PartTriangle> looks;  // per scene triangle: its kind, colours, page and texels as stored
  ImportScene scene;                // the scene importGltf read
};

// Turns a read glTF model into the description of an archive: the 32 bones mapped from its
// joints, then a bone for each other joint (extraJointsOf) with its finger role where it has
// one (findFingerRoles; the mapping table lists those found), each triangle on the bone
// carrying most of its skin weight, scaled as options.height says,
// standing on y = 0 and facing the camera, elbows and knees bent a little the human way.
// Returns false with error saying what is wrong (with any text from the file escaped), also
// when no triangle would be left. Where it put the triangles goes to placement unless that is null.
bool describeImport(const ImportScene& scene, const ImportOptions& options, ArchiveDescription& description,
                    ImportReport& report, std::string& error, ImportPlacement* placement = nullptr);
// Reads the glTF model at path and makes the archive bytes of it, checked as the program
// checks an archive, and fills placement (the scene read included) unless that is null.
// Returns false with error saying what is wrong.
bool importGltf(const std::string& path, const ImportOptions& options, std::vector<uint8_t>& archive,
                ImportReport& report, std::string& error, ImportPlacement* placement = nullptr);
// What opening the model directly takes of describeImport: the same bones, mapping table,
// start pose and rounding of the bones' lengths and angles, in an archive with no mesh part
// and one empty palette (the character is drawn from its own triangles, skinned, so the
// archive's mesh simplification and texture packing are left out, and with them the refusal
// of a model none of whose triangles the archive would keep), every triangle counted as
// kept; placement as describeImport fills it but each look holds only the triangle's kind and,
// for a coloured one, its colours (no corners, page or texels).
bool describeSkeletonImport(const ImportScene& scene, const ImportOptions& options, ArchiveDescription& description,
                            ImportReport& report, std::string& error, ImportPlacement& placement);
// As importGltf, with the archive and placement of describeSkeletonImport.
bool importGltfSkeleton(const std::string& path, const ImportOptions& options, std::vector<uint8_t>& archive,
                        ImportReport& report, std::string& error, ImportPlacement& placement);
// The report as the import command prints it.
std::string reportText(const ImportReport& report);
