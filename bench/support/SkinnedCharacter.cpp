/*
 * Builds a synthetic skinned character whose size is set by a triangle count. tubeSkin walks the
 * model's bone frames and, for each bone, appends rings of vertices, then the indices that join
 * them and one range describing both. The per-vertex arrays grow in step, so one index finds a
 * vertex's position, colour, texture coordinates, bones and weights. checkedImage is called just
 * for a textured skin.
 */
#include "support/SkinnedCharacter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "model/Model.h"
#include "model/SkinnedMesh.h"
#include "model/BoneFrames.h"

namespace {

constexpr int sides = 16;
constexpr double radius = 8.0;
constexpr double pi = 3.14159265358979323846;
constexpr int imageSide = 1024;
constexpr int checkSide = 64;

// Squares of two colours and, every third, clear ones, checkSide texels a side.
RgbaImage checkedImage() {
  RgbaImage image{imageSide, imageSide, {}};
  image.rgba.reserve(static_cast<size_t>(imageSide) * imageSide * 4);
  for (int y = 0; y < imageSide; ++y) {
    for (int x = 0; x < imageSide; ++x) {
      // Squares on one diagonal share a number: texel (130, 0) gives 2 + 0 = 2, which is even (40,
      // 120, 230) and clear, since 2 % 3 == 2; texel (70, 10) gives 1, an opaque 230, 120, 40.
      const int square = x / checkSide + y / checkSide;
      const uint8_t alpha = square % 3 == 2 ? 0 : 255;
      image.rgba.insert(image.rgba.end(), {static_cast<uint8_t>(square % 2 ? 230 : 40), 120,
                                           static_cast<uint8_t>(square % 2 ? 40 : 230), alpha});
    }
  }
  return image;
}

}  // namespace

std::shared_ptr<SkinnedMesh> tubeSkin(const Model& model, int triangles, bool textured) {
  auto skin = std::make_shared<SkinnedMesh>();
  if (textured) {
    skin->images.push_back(checkedImage());
    skin->textures.push_back(SkinTexture{0, {1.0f, 1.0f, 1.0f}, true, 0.5f});
  }
  const int perBone = std::max(triangles / std::max(model.boneCount(), 1), 2 * sides);
  // Rounds up to whole bands of 32 triangles, plus the closing ring: 10000 triangles on 20 bones
  // give 500 a bone, 16 bands and 17 rings. The floor in perBone keeps at least 2 rings, so rings
  // - 1 below is never zero.
  const int rings = (perBone + 2 * sides - 1) / (2 * sides) + 1;
  // Takes the model's position back out, so the vertices are relative to it.
  const Matrix4 unplaced = translationMatrix(-model.position.x, -model.position.y, -model.position.z);
  visitBoneFrames(model, [&](const Bone& bone, const Matrix4& placed) {
    const Matrix4 frame = unplaced * placed;
    const auto b = static_cast<size_t>(&bone - model.bones.data());
    // A bone without a parent names itself, so both its influences follow the same bone.
    const auto parent =
        static_cast<uint8_t>(bone.parent == nullptr ? b : static_cast<size_t>(bone.parent - model.bones.data()));
    const double length = std::max(bone.length, 4.0);
    const auto first = static_cast<uint32_t>(skin->vertexCount());
    for (int ring = 0; ring < rings; ++ring) {
      const double along = length * ring / (rings - 1);
      // The bone's share is 0.5 at the joint and reaches 1 a quarter of the way along; the parent
      // takes the rest, so the weights sum to 1.
      const float toBone = static_cast<float>(std::min(1.0, 0.5 + 2.0 * along / length));
      for (int side = 0; side < sides; ++side) {
        const double angle = 2.0 * pi * side / sides;
        const Vector4 p = transformPoint(frame, radius * std::cos(angle), radius * std::sin(angle), along);
        skin->positions.insert(skin->positions.end(),
                               {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
        // Lies between 128 and 191 before the division; bones 1 and 2 get 165 and 138, so
        // neighbours differ.
        const float shade = static_cast<float>(b * 37 % 64 + 128) / 255.0f;
        if (textured) {
          skin->colors.insert(skin->colors.end(), {1.0f, 1.0f, 1.0f, 1.0f});
          skin->texCoords.insert(skin->texCoords.end(), {static_cast<float>(side) / static_cast<float>(sides),
                                                         static_cast<float>(ring) / static_cast<float>(rings - 1)});
        } else {
          skin->colors.insert(skin->colors.end(), {shade, 0.6f, 1.0f - shade, 1.0f});
          skin->texCoords.insert(skin->texCoords.end(), {0.0f, 0.0f});
        }
        skin->bones.push_back({static_cast<uint8_t>(b), parent, 0, 0});
        skin->weights.push_back({toBone, 1.0f - toBone, 0.0f, 0.0f});
      }
    }
    SkinnedRange range{textured ? SkinnedKind::Textured : SkinnedKind::Opaque, 0, static_cast<int>(b),
                       static_cast<uint32_t>(skin->indices.size()), 0};
    for (uint32_t ring = 0; ring + 1 < static_cast<uint32_t>(rings); ++ring) {
      for (uint32_t side = 0; side < sides; ++side) {
        const uint32_t p = first + ring * sides + side;
        // The remainder closes the tube: with first 0, side 15 of ring 0 joins vertex 15 to vertex
        // 0, giving triangles 15, 0, 31 and 0, 16, 31.
        const uint32_t q = first + ring * sides + (side + 1) % sides;
        skin->indices.insert(skin->indices.end(), {p, q, p + sides, q, q + sides, p + sides});
      }
    }
    // Known only once the bone's indices are in; lowest and highest are both inclusive.
    range.count = static_cast<uint32_t>(skin->indices.size()) - range.first;
    range.lowest = first;
    range.highest = static_cast<uint32_t>(skin->vertexCount()) - 1;
    skin->ranges.push_back(range);
  });
  return skin;
}
