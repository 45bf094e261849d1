/*
 * Builds the bytes of a model archive from a description and records in an ArchiveLayout where
 * each piece landed. writeArchive reserves the section table, writes the skeleton, bind pose,
 * extra bones and texture in that order, and fills in the table last, when the section starts are
 * known. The section writers append through a ByteSink; those that can fail put the reason in
 * layout.refusal and return false, and writeArchive then returns an empty vector. Mesh parts go to
 * the skeleton or to the extra-bone section, and describesExtraBones decides which for both
 * writers.
 */
#include "archive/ArchiveWriter.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <string>

#include "model/BindPose.h"
#include "model/BoneRoles.h"
#include "model/ModelArchive.h"

namespace {

constexpr int skeletonSection = skeletonSectionIndex;
constexpr int bindPoseSection = bindPoseSectionIndex;
constexpr int extraBoneSection = extraBoneSectionIndex;
constexpr int textureSection = textureSectionIndex;
constexpr size_t headerBytes = sectionTableBytes;

// Appends little-endian fields to a byte vector and patches earlier ones.
struct ByteSink {
  // A reference, so bytes appended straight to the vector also move size(). The vector must
  // outlive the sink.
  std::vector<uint8_t>& bytes;

  size_t size() const { return bytes.size(); }
  void u8(unsigned value) { bytes.push_back(static_cast<uint8_t>(value)); }
  void u16(unsigned value) {
    u8(value & 0xFF);
    u8((value >> 8) & 0xFF);
  }
  // Keeps the two's complement bits: -2 becomes 0xFFFE and is written as FE FF.
  void i16(int value) { u16(static_cast<unsigned>(value) & 0xFFFF); }
  void u32(uint32_t value) {
    u16(value & 0xFFFF);
    u16(value >> 16);
  }
  void zeros(size_t count) { bytes.insert(bytes.end(), count, 0); }
  // Overwrites bytes that already exist and never grows the vector, so the place must have been
  // filled with zeros before.
  void patchU16(size_t at, unsigned value) {
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
  }
  void patchU32(size_t at, uint32_t value) {
    patchU16(at, value & 0xFFFF);
    patchU16(at + 2, value >> 16);
  }
};

bool fitsInt16(int value) {
  return value >= std::numeric_limits<int16_t>::min() && value <= std::numeric_limits<int16_t>::max();
}

void writeRecord(ByteSink& sink, const Primitive& primitive) {
  for (const int16_t offset : primitive.vertexOffsets) sink.i16(offset);
  // The code follows the first corner's texture coordinates and the page, which makes it the
  // fourth byte after the vertex offsets. The coloured records below put it at the same place.
  if (primitive.code == texturedTriangleCode) {
    sink.u8(static_cast<unsigned>(primitive.texCoords[0][0]));
    sink.u8(static_cast<unsigned>(primitive.texCoords[0][1]));
    sink.u8(static_cast<unsigned>(primitive.texturePage));
    sink.u8(static_cast<unsigned>(primitive.code));
    for (int corner = 1; corner < 3; ++corner) {
      sink.u8(static_cast<unsigned>(primitive.texCoords[corner][0]));
      sink.u8(static_cast<unsigned>(primitive.texCoords[corner][1]));
    }
    return;
  }
  const int corners = primitive.code == opaqueQuadCode ? 4 : 3;
  for (int corner = 0; corner < corners; ++corner) {
    for (int channel = 0; channel < 3; ++channel) sink.u8(primitive.colors[corner][channel]);
    // The fourth byte of corner 0 is where the code lives.
    sink.u8(corner == 0 ? static_cast<unsigned>(primitive.code) : primitive.colors[corner][3]);
  }
}

// Writes one bone's mesh part at the end of the skeleton section; false if a group is too big.
// Offsets in layout count from the start of the sink.
bool writeMeshPart(ByteSink& sink, const BoneDescription& bone, MeshPartLayout& layout, std::string& refusal) {
  layout.start = sink.size();
  // The size in bytes of the vertex block that follows: four 16-bit fields make 8 bytes a vertex,
  // so 3 vertices give 24.
  sink.u32(static_cast<uint32_t>(bone.vertices.size() * 8));
  for (const MeshVertex& vertex : bone.vertices) {
    sink.i16(vertex.x);
    sink.i16(vertex.y);
    sink.i16(vertex.z);
    sink.i16(vertex.unused);
  }
  for (const std::vector<Primitive>& group : bone.groups) {
    if (group.size() > std::numeric_limits<uint16_t>::max()) {
      refusal = "a group of " + std::to_string(group.size()) + " primitives is more than a group count can hold";
      return false;
    }
    // Positions are noted before the bytes are written, so each one points at the first byte of
    // its header or record.
    layout.groupHeaders.push_back(sink.size());
    sink.u16(static_cast<unsigned>(group.size()));
    sink.zeros(2);
    for (const Primitive& primitive : group) {
      layout.records.push_back(sink.size());
      writeRecord(sink, primitive);
    }
  }
  layout.end = sink.size();
  return true;
}

// True as soon as one bone from 32 on has a name, a role or a joint place. writeSkeleton and
// writeExtraBones must both use this answer, or a mesh part could be written twice or left out.
bool describesExtraBones(const ArchiveDescription& description) {
  for (size_t i = humanBoneCount; i < description.bones.size(); ++i) {
    const BoneDescription& bone = description.bones[i];
    if (!bone.name.empty() || !bone.role.empty() || bone.jointOffset != std::array<int16_t, 3>{0, 0, 0}) return true;
  }
  return false;
}

// The mesh parts of bones from 32 on go to the extra-bone section when there is one.
bool writeSkeleton(ByteSink& sink, const ArchiveDescription& description, ArchiveLayout& layout) {
  const size_t meshesHere = describesExtraBones(description) ? size_t{humanBoneCount} : description.bones.size();
  const size_t base = sink.size();
  const size_t boneCount = description.bones.size();
  // The root has no record, so it is not counted: 20 bones write 19, and the largest allowed 65536
  // still fits as 65535.
  sink.u16(static_cast<unsigned>(boneCount - 1));
  // Pads up to the first bone record; the 2 taken off are the count just written.
  sink.zeros(firstBoneRecord - 2);
  layout.boneRecords.assign(boneCount, 0);
  layout.meshParts.assign(boneCount, MeshPartLayout{});
  for (size_t i = 1; i < boneCount; ++i) {
    const BoneDescription& bone = description.bones[i];
    layout.boneRecords[i] = sink.size();
    sink.u16(static_cast<unsigned>(bone.parent) & 0xFFFF);
    sink.i16(bone.length);
    sink.zeros(4);  // the mesh offset, patched below, and two unread bytes
  }
  // All records come before the first mesh part, so a part's offset is known only now and is
  // patched into its record. Bones without a mesh keep offset 0, as do bones from 32 on when their
  // parts go to the extra-bone section.
  for (size_t i = 1; i < std::min(boneCount, meshesHere); ++i) {
    const BoneDescription& bone = description.bones[i];
    if (!bone.hasMesh) continue;
    const std::string boneName = "bone " + std::to_string(i) + ": ";
    const size_t meshOffset = sink.size() - base;
    // Only the start has to fit in 16 bits; the last part may run on past byte 65535.
    if (meshOffset > std::numeric_limits<uint16_t>::max()) {
      layout.refusal = boneName + "its mesh part would start at byte " + std::to_string(meshOffset) +
                       " of the skeleton section, past the 65535 a mesh offset can hold";
      return false;
    }
    sink.patchU16(layout.boneRecords[i] + 4, static_cast<unsigned>(meshOffset));
    if (!writeMeshPart(sink, bone, layout.meshParts[i], layout.refusal)) {
      layout.refusal = boneName + layout.refusal;
      return false;
    }
  }
  return true;
}

// Packs three 12-bit angles per bone, most significant bit first.
void writeBindPose(ByteSink& sink, const ArchiveDescription& description, ArchiveLayout& layout) {
  sink.zeros(bindPoseSkippedBytes);
  layout.bindAngles = sink.size();
  uint32_t pending = 0;
  int pendingBits = 0;
  for (const BoneDescription& bone : description.bones) {
    for (const uint16_t angle : bone.bindAngles) {
      assert(angle <= 0xFFFu);
      pending = (pending << 12) | (angle & 0xFFFu);
      pendingBits += 12;
      // Whole bytes leave from the top and at most 4 bits wait for the next angle. Angles 0x123
      // and 0x456 give 12, then 34 and 56. Bits already written may shift out of pending without
      // harm.
      while (pendingBits >= 8) {
        pendingBits -= 8;
        sink.u8((pending >> pendingBits) & 0xFF);
      }
    }
  }
  // An odd number of bones leaves 4 bits over; they go into the high half of a last byte whose low
  // half is zero.
  if (pendingBits > 0) sink.u8((pending << (8 - pendingBits)) & 0xFF);
}

bool writeText(ByteSink& sink, const std::string& text, std::string& refusal) {
  if (text.size() > std::numeric_limits<uint8_t>::max()) {
    refusal = "\"" + text.substr(0, 32) + "...\" is " + std::to_string(text.size()) +
              " bytes long, more than the 255 its length byte can hold";
    return false;
  }
  sink.u8(static_cast<unsigned>(text.size()));
  sink.bytes.insert(sink.bytes.end(), text.begin(), text.end());
  return true;
}

// The names, roles, joint places and mesh parts of the bones from 32 on; nothing when none has
// a name, a role or a place.
bool writeExtraBones(ByteSink& sink, const ArchiveDescription& description, ArchiveLayout& layout) {
  if (!describesExtraBones(description)) return true;
  // Cannot wrap below zero: describesExtraBones is true only when there are more than 32 bones.
  sink.u16(static_cast<unsigned>(description.bones.size() - humanBoneCount));
  for (size_t i = humanBoneCount; i < description.bones.size(); ++i) {
    const BoneDescription& bone = description.bones[i];
    layout.extraBoneRecords.push_back(sink.size());
    if (!writeText(sink, bone.name, layout.refusal) || !writeText(sink, bone.role, layout.refusal)) {
      layout.refusal = "bone " + std::to_string(i) + ": " + layout.refusal;
      return false;
    }
    for (const int16_t coordinate : bone.jointOffset) sink.i16(coordinate);
    const size_t meshSize = sink.size();
    // Holds the place of the mesh part's size; a bone without a mesh keeps the 0.
    sink.u32(0);
    if (!bone.hasMesh) continue;
    if (!writeMeshPart(sink, bone, layout.meshParts[i], layout.refusal)) {
      layout.refusal = "bone " + std::to_string(i) + ": " + layout.refusal;
      return false;
    }
    // The size leaves out its own 4 bytes. A part with no vertices and one empty group is 4 + 4 =
    // 8 bytes, so 8 is written.
    sink.patchU32(meshSize, static_cast<uint32_t>(sink.size() - meshSize - 4));
  }
  return true;
}

bool writeTexture(ByteSink& sink, const ArchiveDescription& description, ArchiveLayout& layout) {
  const int paletteCount = static_cast<int>(description.palettes.size());
  // Checked before anything is written, since i16 would silently drop the upper bits of a larger
  // value.
  if (!fitsInt16(paletteCount) || !fitsInt16(description.imageUnitsWide) || !fitsInt16(description.imageRows)) {
    layout.refusal = std::to_string(paletteCount) + " palettes of a " + std::to_string(description.imageUnitsWide) +
                     " by " + std::to_string(description.imageRows) + " image do not fit their 16-bit fields";
    return false;
  }
  sink.zeros(18);
  layout.paletteCount = sink.size();
  sink.i16(paletteCount);
  for (const std::array<uint16_t, 16>& palette : description.palettes) {
    for (const uint16_t entry : palette) sink.u16(entry);
  }
  sink.zeros(8);
  layout.imageUnitsWide = sink.size();
  sink.i16(description.imageUnitsWide);
  layout.imageRows = sink.size();
  sink.i16(description.imageRows);
  layout.image = sink.size();
  sink.bytes.insert(sink.bytes.end(), description.image.begin(), description.image.end());
  return true;
}

}  // namespace

std::vector<uint8_t> writeArchive(const ArchiveDescription& description, ArchiveLayout& layout) {
  // Clears positions and any refusal left from an earlier use of the same layout.
  layout = ArchiveLayout{};
  if (description.bones.empty() || description.bones.size() > 65536) {
    layout.refusal = std::to_string(description.bones.size()) + " bones: an archive holds 1 to 65536";
    return {};
  }
  // The table's space is taken first, as zeros, so that the positions noted from here on are
  // final.
  std::vector<uint8_t> bytes(headerBytes, 0);
  ByteSink sink{bytes};
  // Sections without content start where the next one does, so they are empty.
  auto startSection = [&](int first, int last) {
    // Gives every section from first to last the present end of the archive; only the last of them
    // receives the content written next.
    for (int i = first; i <= last; ++i) layout.sectionStarts[static_cast<size_t>(i)] = sink.size();
  };
  startSection(skeletonSection, skeletonSection);
  // Mesh offsets count from the start of section 0, so the skeleton is written into its own
  // buffer and then appended.
  std::vector<uint8_t> skeleton;
  ByteSink skeletonSink{skeleton};
  if (!writeSkeleton(skeletonSink, description, layout)) return {};
  const size_t skeletonBase = sink.size();
  bytes.insert(bytes.end(), skeleton.begin(), skeleton.end());
  for (size_t& record : layout.boneRecords) {
    // A 0 belongs to the root, which has no record, and must stay 0.
    if (record != 0) record += skeletonBase;
  }
  for (MeshPartLayout& part : layout.meshParts) {
    // The skeleton buffer begins with its bone count, so no part there starts at 0 and 0 means
    // none was written. This shift must run before writeExtraBones, whose parts are written
    // straight into the archive and need no correction.
    if (part.start == 0) continue;
    part.start += skeletonBase;
    part.end += skeletonBase;
    for (size_t& header : part.groupHeaders) header += skeletonBase;
    for (size_t& record : part.records) record += skeletonBase;
  }
  startSection(skeletonSection + 1, bindPoseSection);
  writeBindPose(sink, description, layout);
  startSection(bindPoseSection + 1, extraBoneSection);
  if (!writeExtraBones(sink, description, layout)) return {};
  startSection(extraBoneSection + 1, textureSection);
  if (!writeTexture(sink, description, layout)) return {};
  // The sections after the texture start at the archive's end and are empty.
  startSection(textureSection + 1, archiveTableEntries - 1);
  // Tested before the table is filled, because the casts below would cut a larger offset short.
  if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
    layout.refusal =
        "the archive would be " + std::to_string(bytes.size()) + " bytes, more than a section offset can hold";
    return {};
  }
  for (int i = 0; i < archiveTableEntries; ++i) {
    // The entries begin at byte 4 and take 4 bytes each, so section 2 has its offset at byte 12.
    sink.patchU32(4 + 4 * static_cast<size_t>(i), static_cast<uint32_t>(layout.sectionStarts[static_cast<size_t>(i)]));
  }
  return bytes;
}

// For callers that need only the bytes: the layout is dropped along with its refusal, so an empty
// result is the sole sign of failure.
std::vector<uint8_t> writeArchive(const ArchiveDescription& description) {
  ArchiveLayout layout;
  return writeArchive(description, layout);
}
