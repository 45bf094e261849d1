#include "gltf/GltfImport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "archive/ArchiveWriter.h"
#include "gltf/Affine.h"
#include "gltf/ExtraJoints.h"
#include "gltf/FingerMapping.h"
#include "math/ColorSpace.h"
#include "gltf/GltfRead.h"
#include "gltf/HeaviestWeightedBone.h"
#include "gltf/LimbBend.h"
#include "gltf/MeshBudget.h"
#include "gltf/PrintableText.h"
#include "gltf/SkeletonFit.h"
#include "gltf/TexturePacking.h"
#include "model/ArchiveCheck.h"
#include "model/BindPose.h"
#include "model/BoneNames.h"

namespace {

// These are bone numbers; they index mapping.joint, the bone targets and the parts alike.
constexpr int hipBone = boneWithRole(BoneRole::Hip);
constexpr int leftUpperLeg = boneWithRole(BoneRole::UpperLeg, BodySide::Left);
constexpr int rightUpperLeg = boneWithRole(BoneRole::UpperLeg, BodySide::Right);
constexpr int leftUpperArm = boneWithRole(BoneRole::UpperArm, BodySide::Left);
constexpr int rightUpperArm = boneWithRole(BoneRole::UpperArm, BodySide::Right);
// Half the range of a 16-bit coordinate: a model's points stay well inside it.
constexpr double largestCoordinate = 16000.0;
// Blended materials at least this transparent become translucent triangles.
constexpr double translucentBelow = 0.8;

// From the model's frame (y up, facing +z) to the archive's (y down, facing -z), turned so
// the character's left lies at +x, scaled and standing on y = 0 above the origin.
struct FrameChange {
  // The point of the model that lands on zero; it is subtracted before turning and scaling.
  Vector3 origin;
  Quaternion turn = identity;
  double scale = 1.0;
  double height = 0.0;  // of the character, in model units

  Vector3 point(const Vector3& p) const { return turn.rotate(p - origin) * scale; }
  // Directions skip the origin and the scale, so a unit normal stays a unit normal.
  Vector3 direction(const Vector3& d) const { return turn.rotate(d); }
  Quaternion axes(const Quaternion& q) const { return turn * q; }
};

const Vector3& jointAt(const ImportScene& scene, int joint) {
  return scene.joints[static_cast<size_t>(joint)].position;
}

// The turn about the vertical that takes the right side of the character to its left along
// +x, from the limbs the mapping found.
double facingTurn(const ImportScene& scene, const JointMapping& mapping) {
  // The legs are asked first; the arms serve when a leg is unmapped or the two leg joints lie on
  // one vertical line, which gives no direction.
  for (const auto& [left, right] : {std::pair{leftUpperLeg, rightUpperLeg}, std::pair{leftUpperArm, rightUpperArm}}) {
    const int l = mapping.joint[static_cast<size_t>(left)];
    const int r = mapping.joint[static_cast<size_t>(right)];
    if (l < 0 || r < 0) continue;
    const Vector3 across = jointAt(scene, l) - jointAt(scene, r);
    // A left leg lying at +z of the right one gives atan2(1, 0), a quarter turn about y, which
    // carries +z onto +x.
    if (std::hypot(across.x, across.z) > 1e-9) return std::atan2(across.z, across.x);
  }
  return 0.0;
}

bool frameChange(const ImportScene& scene, const JointMapping& mapping, double height, FrameChange& change,
                 std::string& error) {
  // Reads the first triangle without a test, so the caller must have refused an empty scene.
  double lowest = scene.triangles[0].corners[0].position.y;
  double highest = lowest;
  for (const ImportTriangle& t : scene.triangles) {
    for (const ImportCorner& c : t.corners) {
      lowest = std::min(lowest, c.position.y);
      highest = std::max(highest, c.position.y);
    }
  }
  // Written as a negation so that a NaN height is refused as well; the divisions by the height
  // below rely on this.
  if (!(highest - lowest > 1e-12)) {
    error = "the model has no height: every vertex lies at one level";
    return false;
  }
  const Vector3 hips = jointAt(scene, mapping.joint[hipBone]);
  // The hips fix the position sideways and in depth, the lowest corner fixes the ground.
  change.origin = {hips.x, lowest, hips.z};
  const double yaw = facingTurn(scene, mapping);
  // The yaw applies first. The half turn about x then flips y and z but leaves x alone, so the
  // left side found by facingTurn stays at +x.
  change.turn = Quaternion(1.0, 0.0, 0.0, 0.0) * Quaternion::axisAngle({0.0, 1.0, 0.0}, yaw);
  const double ownScale = scene.ownExportScale;
  // A requested height wins, then the scale recorded by the program's own export, then the sample
  // character's height. An export made at 0.01 and 1.8 high comes back at a scale of 100, 180
  // units high, provided that does not exceed maxImportHeight.
  if (height > 0.0) {
    change.scale = height / (highest - lowest);
  } else if (ownScale > 1e-12 && std::isfinite(ownScale) && (highest - lowest) / ownScale <= maxImportHeight) {
    change.scale = 1.0 / ownScale;  // the program's own export keeps the size it had
  } else {
    change.scale = sampleCharacterHeight / (highest - lowest);
  }
  change.height = (highest - lowest) * change.scale;
  return true;
}

// The axis the rig's bones point along in their joints' own frames (+y in most rigs, +z in
// the program's own export), as the turn that takes +z onto it.
Quaternion rigBoneAxis(const ImportScene& scene) {
  // Each joint with a parent votes for the axis nearest to its offset from that parent, weighted
  // by the offset's length along it, so long limbs outweigh small fingers.
  std::array<double, 6> votes{};  // +x, -x, +y, -y, +z, -z
  for (const ImportJoint& joint : scene.joints) {
    if (joint.parent < 0) continue;
    const ImportJoint& parent = scene.joints[static_cast<size_t>(joint.parent)];
    // The conjugate undoes the parent's rotation and so expresses the offset in the parent's own
    // frame.
    const Vector3 d = parent.rotation.conjugate().rotate(joint.position - parent.position);
    const std::array<double, 3> c{d.x, d.y, d.z};
    size_t axis = 0;
    for (size_t k = 1; k < 3; ++k) {
      if (std::fabs(c[k]) > std::fabs(c[axis])) axis = k;
    }
    // An offset of 0.3 along -y adds 0.3 to entry 2 * 1 + 1 = 3.
    votes[2 * axis + (c[axis] < 0.0 ? 1 : 0)] += std::fabs(c[axis]);
  }
  const size_t best = static_cast<size_t>(std::max_element(votes.begin(), votes.end()) - votes.begin());
  constexpr double quarter = 1.5707963267948966;
  // Each case turns +z onto the winning axis: a quarter turn about y reaches +x, a negative
  // quarter about x reaches +y. Entry 4 is +z itself and needs no turn.
  switch (best) {
    case 0: return Quaternion::axisAngle({0.0, 1.0, 0.0}, quarter);
    case 1: return Quaternion::axisAngle({0.0, 1.0, 0.0}, -quarter);
    case 2: return Quaternion::axisAngle({1.0, 0.0, 0.0}, -quarter);
    case 3: return Quaternion::axisAngle({1.0, 0.0, 0.0}, quarter);
    case 5: return Quaternion::axisAngle({1.0, 0.0, 0.0}, 2.0 * quarter);
    default: return identity;
  }
}

// The bone whose joints carry the most of the triangle's skin weight; the hip for none.
int heaviestBone(const ImportTriangle& triangle, const std::vector<int>& boneOfJoint) {
  std::array<std::pair<int, double>, maxTriangleJoints> weights{};
  size_t count = 0;
  for (const JointWeight& w : triangle.weights) {
    if (w.joint >= 0) weights[count++] = {boneOfJoint[static_cast<size_t>(w.joint)], w.weight};
  }
  return heaviestWeightedBone(weights, count, hipBone);
}

std::array<BoneTarget, importedBoneCount> boneTargets(const ImportScene& scene, const JointMapping& mapping,
                                                      const FrameChange& change, const std::vector<int>& owner) {
  std::array<BoneTarget, importedBoneCount> targets;
  for (size_t t = 0; t < scene.triangles.size(); ++t) {
    for (const ImportCorner& c : scene.triangles[t].corners)
      targets[static_cast<size_t>(owner[t])].reach.push_back(change.point(c.position));
  }
  const Quaternion boneAxis = rigBoneAxis(scene);
  std::array<std::optional<Vector3>, importedBoneCount> starts;
  for (int b = 1; b < importedBoneCount; ++b) {
    BoneTarget& target = targets[static_cast<size_t>(b)];
    const int joint = mapping.joint[static_cast<size_t>(b)];
    int next = chainChild(b);
    while (next >= 0 && mapping.joint[static_cast<size_t>(next)] < 0) next = chainChild(next);
    if (joint >= 0) target.axes = change.axes(scene.joints[static_cast<size_t>(joint)].rotation * boneAxis);
    if (next >= 0) {
      target.tip = change.point(jointAt(scene, mapping.joint[static_cast<size_t>(next)]));
    } else if (joint >= 0 && scene.joints[static_cast<size_t>(joint)].length >= 0.0) {
      // A chain's end whose node says how long it is (the program's own export does).
      const ImportJoint& end = scene.joints[static_cast<size_t>(joint)];
      target.tip = change.point(end.position + (end.rotation * boneAxis).rotate({0.0, 0.0, end.length}));
    } else if (joint >= 0) {
      // A chain's end points at the middle of its joint's children (the fingers of a hand).
      const std::vector<int>& children = scene.joints[static_cast<size_t>(joint)].children;
      Vector3 middle;
      for (const int child : children) {
        const Vector3 at = change.point(jointAt(scene, child));
        target.reach.push_back(at);
        middle = middle + at * (1.0 / static_cast<double>(children.size()));
      }
      if (!children.empty()) target.along = middle - change.point(jointAt(scene, joint));
    } else {
      target.reach.clear();
    }
    if (joint >= 0) starts[static_cast<size_t>(b)] = change.point(jointAt(scene, joint));
  }
  bendLimbsAtRest(targets, starts);
  return targets;
}

// How a material's triangles are stored.
enum class Kind { Colour, Translucent, Textured };

const ImportMaterial& materialOf(const ImportScene& scene, int material) {
  // Static, so the reference returned for a triangle without a material outlives the call.
  static const ImportMaterial standard;
  return material < 0 ? standard : scene.materials[static_cast<size_t>(material)];
}

// A blended triangle is translucent when its material's alpha times its corners' mean alpha is low.
Kind kindOf(const ImportMaterial& material, const ImportTriangle& triangle) {
  const double cornerAlpha =
      (triangle.corners[0].color[3] + triangle.corners[1].color[3] + triangle.corners[2].color[3]) / 3.0;
  const bool translucent = material.alphaMode == AlphaMode::Blend &&
                           material.baseColor[3] * cornerAlpha < translucentBelow;
  if (translucent) return Kind::Translucent;
  return material.image >= 0 ? Kind::Textured : Kind::Colour;
}

// The textures to pack: one per image and tint that textured triangles use.
struct TextureUse {
  // The order of the sources is also the order of the packed regions, which partTriangle looks up
  // by the same index.
  std::vector<TextureSource> sources;
  std::map<int, size_t> sourceOfMaterial;
};

TextureUse textureUse(const ImportScene& scene) {
  TextureUse use;
  std::map<std::tuple<int, double, double, double, bool, double>, size_t> sourceOf;
  for (const ImportTriangle& t : scene.triangles) {
    const ImportMaterial& m = materialOf(scene, t.material);
    if (kindOf(m, t) != Kind::Textured || use.sourceOfMaterial.count(t.material) > 0) continue;
    const TextureSource source = textureSourceOf(scene, m);
    const auto key =
        std::make_tuple(m.image, source.tint[0], source.tint[1], source.tint[2], source.cutOut, source.cutoff);
    const auto [it, added] = sourceOf.emplace(key, use.sources.size());
    if (added) use.sources.push_back(source);
    use.sourceOfMaterial[t.material] = it->second;
  }
  return use;
}

// The shade a fixed light from above and in front gives a surface, for lit materials.
double lightOn(const Vector3& normal) {
  // In the archive's frame y points down and the character faces -z, so negative y and z mean
  // above and in front.
  const Vector3 towardsLight = Vector3{0.3, -0.8, -0.5}.normalized();
  // The shade runs from 0.55 for surfaces turned away to 1.0 for those facing the light.
  return 0.55 + 0.45 * std::max(0.0, normal.dot(towardsLight));
}

uint8_t byteOf(double srgb) { return static_cast<uint8_t>(std::lround(std::clamp(srgb, 0.0, 1.0) * 255.0)); }

// The triangle's texture coordinates moved by whole repeats so they start in the image.
std::array<std::array<double, 2>, 3> unrepeated(const ImportTriangle& t) {
  std::array<std::array<double, 2>, 3> uv{t.corners[0].uv, t.corners[1].uv, t.corners[2].uv};
  for (size_t axis = 0; axis < 2; ++axis) {
    const double low = std::min({uv[0][axis], uv[1][axis], uv[2][axis]});
    // Coordinates 2.25, 2.5 and 3.1 become 0.25, 0.5 and 1.1: all three corners move alike, so the
    // triangle keeps its span and may still cross the edge. A lowest value of -0.25 has floor -1
    // and moves to 0.75.
    const double shift = std::isfinite(low) ? std::floor(low) : 0.0;
    for (auto& corner : uv) corner[axis] -= shift;
  }
  return uv;
}

// How a triangle looks as the archive stores it: its kind and, for a coloured one, its
// corners' colours, lit unless its material is unlit.
PartTriangle triangleLook(const ImportScene& scene, const ImportTriangle& t, const FrameChange& change) {
  PartTriangle part;
  const ImportMaterial& m = materialOf(scene, t.material);
  const Kind kind = kindOf(m, t);
  if (kind == Kind::Textured) {
    part.code = texturedTriangleCode;
    return part;
  }
  part.code = kind == Kind::Translucent ? translucentTriangleCode : opaqueTriangleCode;
  std::array<Vector3, 3> placed;
  for (size_t k = 0; k < 3; ++k) placed[k] = change.point(t.corners[k].position);
  const Vector3 face = (placed[1] - placed[0]).cross(placed[2] - placed[0]);
  for (size_t k = 0; k < 3; ++k) {
    const ImportCorner& c = t.corners[k];
    Vector3 normal = change.direction(c.normal);
    if (normal.length() < 0.5) normal = face.length() > 0.0 ? face.normalized() : Vector3{0.0, -1.0, 0.0};
    const double shade = m.unlit ? 1.0 : lightOn(normal);
    for (size_t channel = 0; channel < 3; ++channel) {
      part.colors[k][channel] = byteOf(linearToSrgb(m.baseColor[channel] * c.color[channel] * shade));
    }
  }
  return part;
}

// The triangle as the archive stores it on bone: its look, its corners in the bone's frame and,
// for a textured one, its page and texels in the packed texture.
PartTriangle partTriangle(const ImportScene& scene, const ImportTriangle& t, const FrameChange& change,
                          const FittedBone& bone, const TextureUse& textures, const PackedTexture& packed) {
  PartTriangle part = triangleLook(scene, t, change);
  for (size_t k = 0; k < 3; ++k)
    part.corners[k] = bone.world.conjugate().rotate(change.point(t.corners[k].position) - bone.joint);
  if (part.code != texturedTriangleCode) return part;
  const PackedRegion& region = packed.regions[textures.sourceOfMaterial.at(t.material)];
  part.page = texturePageOf(region.palette);
  const auto uv = unrepeated(t);
  for (size_t k = 0; k < 3; ++k) {
    const std::array<int, 2> texel = packedTexel(region, uv[k][0], uv[k][1]);
    part.texels[k] = {texel[0], texel[1]};
  }
  return part;
}

bool checkExtent(const std::array<BoneTarget, importedBoneCount>& targets, std::string& error) {
  for (const BoneTarget& target : targets) {
    for (const Vector3& p : target.reach) {
      if (std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}) > largestCoordinate) {
        error = "the model is too wide for its height: its points would not fit the archive's 16-bit coordinates";
        return false;
      }
    }
  }
  return true;
}

// The skeleton an import fits to a scene, and where it puts the scene's joints and triangles.
struct FittedScene {
  FrameChange change;
  JointMapping mapping;
  std::vector<ExtraJoint> extras;  // the bones after the 32
  std::vector<int> boneOfJoint;
  std::vector<int> owner;  // per triangle: the bone that carries most of its weight
  SkeletonFit fit;
  std::vector<FittedExtra> extraFit;  // per extra bone
};

// What each extra bone should be: its joint where the scene's is, its axes the joint's own,
// ending at its first child's joint (or where its node's length says), a leaf reaching over
// the triangles it carries.
std::vector<ExtraTarget> extraTargets(const ImportScene& scene, const FittedScene& fitted) {
  const Quaternion boneAxis = rigBoneAxis(scene);
  std::vector<ExtraTarget> targets;
  for (const ExtraJoint& extra : fitted.extras) {
    const ImportJoint& joint = scene.joints[static_cast<size_t>(extra.joint)];
    ExtraTarget target;
    target.parent = extra.parent;
    target.joint = fitted.change.point(joint.position);
    target.axes = fitted.change.axes(joint.rotation * boneAxis);
    if (joint.length >= 0.0) {
      target.tip = fitted.change.point(joint.position + (joint.rotation * boneAxis).rotate({0.0, 0.0, joint.length}));
    } else if (!joint.children.empty()) {
      target.tip = fitted.change.point(jointAt(scene, joint.children.front()));
    }
    targets.push_back(target);
  }
  for (size_t t = 0; t < scene.triangles.size(); ++t) {
    const int owner = fitted.owner[t];
    if (owner < firstExtraBone) continue;
    ExtraTarget& target = targets[static_cast<size_t>(owner - firstExtraBone)];
    if (target.tip) continue;
    for (const ImportCorner& c : scene.triangles[t].corners) target.reach.push_back(fitted.change.point(c.position));
  }
  return targets;
}

// Maps the scene's joints to the bones (the table goes to report), places the character as
// options say and fits the skeleton to the joints and the triangles.
bool fitScene(const ImportScene& scene, const ImportOptions& options, FittedScene& fitted, ImportReport& report,
              std::string& error) {
  if (!(options.height == 0.0 || (options.height >= minImportHeight && options.height <= maxImportHeight))) {
    error = "the height must lie between " + std::to_string(static_cast<int>(minImportHeight)) + " and " +
            std::to_string(static_cast<int>(maxImportHeight));
    return false;
  }
  if (scene.triangles.empty()) {
    error = "the model has no triangles";
    return false;
  }
  if (!mapJoints(scene, options.map, fitted.mapping, error)) return false;
  report.mappingTable = mappingTable(scene, fitted.mapping);
  if (!frameChange(scene, fitted.mapping, options.height, fitted.change, error)) return false;
  fitted.extras = extraJointsOf(scene, fitted.mapping);
  const size_t boneCount = importedBoneCount + fitted.extras.size();
  if (boneCount > static_cast<size_t>(maxImportedBones)) {
    error = "the model's skin has " + std::to_string(fitted.extras.size()) +
            " joints besides those of the body's 32 bones; at most " +
            std::to_string(maxImportedBones - importedBoneCount) + " can be kept as bones";
    return false;
  }
  const Vector3 front = fitted.change.turn.conjugate().rotate({0.0, 0.0, -1.0});
  if (!findFingerRoles(scene, fitted.mapping, options.map, front, fitted.extras, error)) return false;
  report.mappingTable += fingerTable(scene, fitted.extras);
  fitted.boneOfJoint = bonesOfJoints(scene, fitted.mapping, fitted.extras);
  // The 32 bones are fitted as if the extra bones' triangles were their mapped ancestors', so
  // that they reach as far as the body they stand for.
  const std::vector<int> bodyBoneOfJoint = bonesOfJoints(scene, fitted.mapping, {});
  std::vector<int> bodyOwner(scene.triangles.size(), hipBone);
  fitted.owner.assign(scene.triangles.size(), hipBone);
  for (size_t t = 0; t < scene.triangles.size(); ++t) {
    bodyOwner[t] = heaviestBone(scene.triangles[t], bodyBoneOfJoint);
    fitted.owner[t] = heaviestBone(scene.triangles[t], fitted.boneOfJoint);
  }
  const std::array<BoneTarget, importedBoneCount> targets =
      boneTargets(scene, fitted.mapping, fitted.change, bodyOwner);
  if (!checkExtent(targets, error)) return false;
  fitted.fit = fitSkeleton(targets);
  fitted.extraFit = fitExtraBones(extraTargets(scene, fitted), fitted.fit);
  return true;
}

// The archive's description of the fitted bones alone, with no mesh part, and the texture as
// packed.
ArchiveDescription skeletonDescription(const ImportScene& scene, const FittedScene& fitted,
                                       const PackedTexture& packed) {
  ArchiveDescription description;
  description.bones.resize(importedBoneCount + fitted.extras.size());
  for (size_t b = 0; b < importedBoneCount; ++b) {
    BoneDescription& bone = description.bones[b];
    bone.parent = std::max(boneRoles[b].parent, 0);
    bone.length = fitted.fit.bones[b].length;
    bone.bindAngles = fitted.fit.bones[b].angles;
  }
  const std::vector<std::string> names = extraBoneNames(scene, fitted.extras);
  for (size_t e = 0; e < fitted.extras.size(); ++e) {
    BoneDescription& bone = description.bones[importedBoneCount + e];
    const ExtraJoint& extra = fitted.extras[e];
    bone.parent = extra.parent;
    bone.name = names[e];
    bone.role = extra.role;
    bone.jointOffset = fitted.extraFit[e].offset;
    bone.length = fitted.extraFit[e].bone.length;
    bone.bindAngles = fitted.extraFit[e].bone.angles;
  }
  description.palettes = packed.palettes;
  description.imageUnitsWide = packed.width / 4;
  description.imageRows = packed.height;
  description.image = packed.image;
  return description;
}

// Each bone's orientation at start-up, and the rounding of its angles, into report.
void reportSkeleton(const ImportScene& scene, const FittedScene& fitted, ImportReport& report) {
  report.startPose.resize(importedBoneCount);
  for (size_t b = 0; b < report.startPose.size(); ++b) {
    const int joint = fitted.mapping.joint[b];
    const ImportJoint* own = joint >= 0 ? &scene.joints[static_cast<size_t>(joint)] : nullptr;
    // Only the program's own bones, found by their own names, keep the pose they were saved in.
    const bool posed = own != nullptr && own->pose && fitted.mapping.source[b] == MappingSource::Name &&
                       own->name == boneNames[b];
    report.startPose[b] = posed ? *own->pose : bindPoseOrientation(fitted.fit.bones[b].angles);
  }
  for (size_t e = 0; e < fitted.extras.size(); ++e) {
    const std::optional<Quaternion>& pose = scene.joints[static_cast<size_t>(fitted.extras[e].joint)].pose;
    report.startPose.push_back(pose ? *pose : bindPoseOrientation(fitted.extraFit[e].bone.angles));
  }
  report.largestAngleError = fitted.fit.largestAngleError;
}

bool describeScene(const ImportScene& scene, const ImportOptions& options, ArchiveDescription& description,
                   ImportReport& report, std::string& error, ImportPlacement* placement) {
  FittedScene fitted;
  if (!fitScene(scene, options, fitted, report, error)) return false;
  const FrameChange& change = fitted.change;
  const TextureUse textures = textureUse(scene);
  const PackedTexture packed = packTextures(textures.sources);
  BoneParts parts(importedBoneCount + fitted.extras.size());
  if (placement != nullptr) *placement = {change.origin, change.turn, change.scale, fitted.boneOfJoint, {}, {}};
  for (size_t t = 0; t < scene.triangles.size(); ++t) {
    const auto bone = static_cast<size_t>(fitted.owner[t]);
    const FittedBone& fittedBone = bone < importedBoneCount ? fitted.fit.bones[bone]
                                                            : fitted.extraFit[bone - importedBoneCount].bone;
    parts[bone].push_back(partTriangle(scene, scene.triangles[t], change, fittedBone, textures, packed));
    if (placement != nullptr) placement->looks.push_back(parts[bone].back());
  }
  report.triangles = scene.triangles.size();
  if (fitMeshBudget(parts) == 0) {
    error = "simplifying the model to fit the archive keeps no triangle";
    return false;
  }
  description = skeletonDescription(scene, fitted, packed);
  double cornerError = 0.0;
  for (size_t b = 1; b < description.bones.size(); ++b) {
    BoneDescription& bone = description.bones[b];
    storePart(parts[b], bone, cornerError);
    for (const std::vector<Primitive>& group : bone.groups) {
      for (const Primitive& primitive : group) report.trianglesKept += primitive.code == opaqueQuadCode ? 2 : 1;
    }
  }
  if (report.trianglesKept == 0) {
    char message[160];
    std::snprintf(message, sizeof message,
                  "at a height of %g every triangle rounds to a line or a point, so nothing is left; give a larger height",
                  change.height);
    error = message;
    return false;
  }
  report.largestPositionError = std::max(fitted.fit.largestLengthError, cornerError);
  reportSkeleton(scene, fitted, report);
  return true;
}

// As describeScene, but the bones alone: no mesh part and one empty palette, the triangles
// all kept as the scene holds them, their looks in placement (which must not be null).
bool describeSkeleton(const ImportScene& scene, const ImportOptions& options, ArchiveDescription& description,
                      ImportReport& report, std::string& error, ImportPlacement* placement) {
  FittedScene fitted;
  if (!fitScene(scene, options, fitted, report, error)) return false;
  const FrameChange& change = fitted.change;
  *placement = {change.origin, change.turn, change.scale, fitted.boneOfJoint, {}, {}};
  placement->looks.reserve(scene.triangles.size());
  for (const ImportTriangle& t : scene.triangles) placement->looks.push_back(triangleLook(scene, t, change));
  report.triangles = scene.triangles.size();
  report.trianglesKept = scene.triangles.size();
  description = skeletonDescription(scene, fitted, packTextures({}));
  report.largestPositionError = fitted.fit.largestLengthError;
  reportSkeleton(scene, fitted, report);
  return true;
}

// What the program makes of a read scene: describeScene or describeSkeleton.
using Description = bool (*)(const ImportScene&, const ImportOptions&, ArchiveDescription&, ImportReport&, std::string&,
                             ImportPlacement*);

bool describeEscaped(Description describe, const ImportScene& scene, const ImportOptions& options,
                     ArchiveDescription& description, ImportReport& report, std::string& error,
                     ImportPlacement* placement) {
  report = ImportReport{};
  if (describe(scene, options, description, report, error, placement)) return true;
  // Messages quote joint names and map lines: they go to a terminal escaped.
  error = printableText(error);
  return false;
}

bool importWith(Description describe, const std::string& path, const ImportOptions& options,
                std::vector<uint8_t>& archive, ImportReport& report, std::string& error, ImportPlacement* placement) {
  archive.clear();
  ImportScene scene;
  if (!readGltfFile(path, scene, error)) return false;
  ArchiveDescription description;
  if (!describeEscaped(describe, scene, options, description, report, error, placement)) {
    error = printableText(path) + ": " + error;
    return false;
  }
  ArchiveLayout layout;
  std::vector<uint8_t> bytes = writeArchive(description, layout);
  if (bytes.empty()) {
    error = path + ": the imported character cannot be stored: " + layout.refusal;
    return false;
  }
  std::string fault;
  if (!checkArchive(bytes.data(), bytes.size(), fault)) {
    error = path + ": the imported archive would be refused: " + fault;
    return false;
  }
  archive = std::move(bytes);
  if (placement != nullptr) placement->scene = std::move(scene);
  return true;
}

}  // namespace

bool describeImport(const ImportScene& scene, const ImportOptions& options, ArchiveDescription& description,
                    ImportReport& report, std::string& error, ImportPlacement* placement) {
  return describeEscaped(describeScene, scene, options, description, report, error, placement);
}

bool describeSkeletonImport(const ImportScene& scene, const ImportOptions& options, ArchiveDescription& description,
                            ImportReport& report, std::string& error, ImportPlacement& placement) {
  return describeEscaped(describeSkeleton, scene, options, description, report, error, &placement);
}

bool importGltf(const std::string& path, const ImportOptions& options, std::vector<uint8_t>& archive,
                ImportReport& report, std::string& error, ImportPlacement* placement) {
  return importWith(describeScene, path, options, archive, report, error, placement);
}

bool importGltfSkeleton(const std::string& path, const ImportOptions& options, std::vector<uint8_t>& archive,
                        ImportReport& report, std::string& error, ImportPlacement& placement) {
  return importWith(describeSkeleton, path, options, archive, report, error, &placement);
}

std::string reportText(const ImportReport& report) {
  char summary[256];
  // One angle step is 360 / 4096, about 0.088 degrees. snprintf cuts the text at the buffer's
  // size.
  std::snprintf(summary, sizeof summary,
                "triangles: %zu of %zu kept\nlargest rounding error: %.3f units, %.3f angle steps of 1/4096 turn\n",
                report.trianglesKept, report.triangles, report.largestPositionError, report.largestAngleError);
  return report.mappingTable + summary;
}
