/*
 * Walks the bytes of a model archive and reports the first structural fault it meets. checkArchive
 * bounds the four sections first, then runs its checks in an order where later ones rely on
 * earlier results: the bone count read from the skeleton records sizes the tree, bind pose and
 * mesh checks, and the palette count from the texture section is needed for mesh parts and extra
 * bones. The regions point into the caller's bytes and copy nothing. A check that finds a fault
 * leaves its reason in error and returns false, which ends the chain.
 */
#include "model/ArchiveCheck.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "model/BindPose.h"
#include "model/BoneRoles.h"
#include "model/ExtraBones.h"
#include "model/LittleEndian.h"
#include "model/MeshPartReader.h"
#include "model/ModelArchive.h"
#include "model/TextureDecode.h"

namespace {

using std::to_string;

constexpr size_t boneRecordBytes = 8;

// A byte range of the archive.
struct Region {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// Always returns false, so a check can set its message and give up in one return statement.
bool fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

std::string tooShort(int section, size_t size, const std::string& forWhat, size_t needed) {
  return "section " + to_string(section) + " is " + to_string(size) + " bytes long, too short for " + forWhat + " (" +
         to_string(needed) + " bytes)";
}

bool checkSectionBounds(const uint8_t* bytes, size_t size, int index, Region& region, std::string& error) {
  // A section ends where the next table entry says the next one starts: section 0 uses the entries
  // at bytes 4 and 8, section 1 those at 8 and 12.
  const size_t start = readU32(bytes + 4 + 4 * index);
  const size_t end = readU32(bytes + 8 + 4 * index);
  const std::string name = "section " + to_string(index);
  const std::string archiveEnd = ", past the end of the archive (" + to_string(size) + " bytes)";
  if (start > size) return fail(error, name + " starts at byte " + to_string(start) + archiveEnd);
  if (end < start) {
    return fail(error, name + " ends at byte " + to_string(end) + ", before its start at byte " + to_string(start));
  }
  if (end > size) return fail(error, name + " ends at byte " + to_string(end) + archiveEnd);
  // The subtraction cannot wrap, because an end before the start has already been refused.
  if (end - start > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    return fail(error, name + " is " + to_string(end - start) + " bytes long, more than a section can be");
  }
  region = {bytes + start, end - start};
  return true;
}

const uint8_t* boneRecord(const Region& skeleton, size_t bone) {
  // Bone 0 has no record, so bone must be at least 1: bone 1 sits at firstBoneRecord and bone 3
  // lies 16 bytes after it.
  return skeleton.data + firstBoneRecord + boneRecordBytes * (bone - 1);
}
unsigned parentIndex(const Region& skeleton, size_t bone) { return readU16(boneRecord(skeleton, bone)); }
// The offset counts from the start of the section; 0 means that the bone has no mesh part here.
size_t meshOffset(const Region& skeleton, size_t bone) { return readU16(boneRecord(skeleton, bone) + 4); }
size_t recordsEnd(size_t boneCount) { return firstBoneRecord + boneRecordBytes * (boneCount - 1); }
std::string boneAt(size_t bone) { return "section 0, bone " + to_string(bone) + ": "; }

bool checkSkeletonRecords(const Region& skeleton, size_t& boneCount, std::string& error) {
  if (skeleton.size < 2) return fail(error, tooShort(skeletonSectionIndex, skeleton.size, "the bone count", 2));
  // The stored count leaves out the root, so 0 means one bone. Adding in size_t keeps a stored
  // 65535 from wrapping to 0.
  boneCount = readU16(skeleton.data) + size_t{1};
  // With no bone besides the root there is no record to read.
  const size_t needed = boneCount == 1 ? 2 : recordsEnd(boneCount);
  if (skeleton.size < needed) {
    return fail(error, tooShort(skeletonSectionIndex, skeleton.size,
                                "the records of " + to_string(boneCount - 1) + " bones besides the root", needed));
  }
  return true;
}

// Every parent index names a bone, and following parents from any bone reaches bone 0 within
// maxBoneDepth steps.
bool checkBoneTree(const Region& skeleton, size_t boneCount, std::string& error) {
  // All parents are checked before the walk below, which uses them as indices into depth and the
  // records.
  for (size_t bone = 1; bone < boneCount; ++bone) {
    const unsigned parent = parentIndex(skeleton, bone);
    if (parent >= boneCount) {
      return fail(error, boneAt(bone) + "parent index " + to_string(parent) + " is out of range (0.." +
                             to_string(boneCount - 1) + ")");
    }
  }
  constexpr int unknown = -1;
  constexpr int onPath = -2;
  std::vector<int> depth(boneCount, unknown);
  depth[0] = 0;
  std::vector<size_t> path;
  // Each walk climbs to the first bone of known depth, then numbers its path on the way back. With
  // bone 1 under bone 2 and bone 2 under the root, the walk from bone 1 collects 1 and 2, then
  // gives bone 2 depth 1 and bone 1 depth 2. Bone 2's own turn then finds its depth known and does
  // nothing, so no bone is climbed through twice.
  for (size_t bone = 1; bone < boneCount; ++bone) {
    path.clear();
    size_t ancestor = bone;
    while (depth[ancestor] == unknown) {
      depth[ancestor] = onPath;
      path.push_back(ancestor);
      ancestor = parentIndex(skeleton, ancestor);
    }
    // Marks of earlier walks have been replaced by depths, so meeting onPath means this walk has
    // come back to its own path. A bone that is its own parent is caught here too.
    if (depth[ancestor] == onPath) {
      return fail(error, boneAt(ancestor) + "it is its own ancestor, so the bones do not form one tree under bone 0");
    }
    int level = depth[ancestor];
    // The path is numbered in reverse because the bone pushed last is the child of the known
    // ancestor.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      depth[*it] = ++level;
      if (level > maxBoneDepth) {
        return fail(error, boneAt(*it) + "it lies " + to_string(level) + " levels below the root, more than the " +
                               to_string(maxBoneDepth) + " allowed");
      }
    }
  }
  return true;
}

bool checkMeshPart(const Region& skeleton, size_t bone, size_t start, size_t end, int textureCount,
                   std::string& error) {
  const std::string fault = readMeshPart(skeleton.data + start, end - start, textureCount, nullptr, nullptr);
  if (fault.empty()) return true;
  return fail(error, "section 0, bone " + to_string(bone) + ", mesh part at byte " + to_string(start) + ": " + fault);
}

// Mesh offsets increase with the bone index and lie between the records and the section's
// end; each part runs to the next one and the last to the end of the section.
bool checkMeshParts(const Region& skeleton, size_t boneCount, int textureCount, std::string& error) {
  // A previousBone of 0 means no part has been found yet; the root cannot be mistaken for one, as
  // the loop starts at bone 1.
  size_t previousBone = 0;
  size_t previousStart = 0;
  for (size_t bone = 1; bone < boneCount; ++bone) {
    const size_t start = meshOffset(skeleton, bone);
    if (start == 0) continue;
    const std::string offset = "mesh offset " + to_string(start);
    if (start < recordsEnd(boneCount)) {
      return fail(error, boneAt(bone) + offset + " lies inside the bone records, which end at byte " +
                             to_string(recordsEnd(boneCount)));
    }
    // An offset equal to the section's size passes, and the last part is then an empty range that
    // readMeshPart has to judge.
    if (start > skeleton.size) {
      return fail(error,
                  boneAt(bone) + offset + " lies past the end of the section (" + to_string(skeleton.size) + " bytes)");
    }
    // A part's end is known only once the next start is found, so the check runs one part behind.
    // With starts at 100 and 160 in a section of 200 bytes, 100 to 160 is checked on reaching the
    // second part and 160 to 200 in the final return.
    if (previousBone != 0) {
      if (start <= previousStart) {
        return fail(error, boneAt(bone) + offset + " does not come after bone " + to_string(previousBone) +
                               "'s mesh offset " + to_string(previousStart));
      }
      if (!checkMeshPart(skeleton, previousBone, previousStart, start, textureCount, error)) return false;
    }
    previousBone = bone;
    previousStart = start;
  }
  return previousBone == 0 || checkMeshPart(skeleton, previousBone, previousStart, skeleton.size, textureCount, error);
}

// Only the length is tested: a longer section passes, and the pose values are not looked at.
bool checkBindPose(const Region& pose, size_t boneCount, std::string& error) {
  const size_t needed = bindPoseSectionBytes(boneCount);
  if (pose.size >= needed) return true;
  return fail(error,
              tooShort(bindPoseSectionIndex, pose.size, "the bind pose of " + to_string(boneCount) + " bones", needed));
}

bool checkTexture(const Region& texture, int& paletteCount, std::string& error) {
  const std::string section = "section " + to_string(textureSectionIndex) + ": ";
  if (texture.size < 20) return fail(error, tooShort(textureSectionIndex, texture.size, "the palette count", 20));
  // The count is signed, so a stored value of 0x8000 or more reads as negative and is refused
  // before it is cast to size_t below.
  paletteCount = readI16(texture.data + 18);
  if (paletteCount < 1) return fail(error, section + "palette count " + to_string(paletteCount) + " is below 1");
  // The last four bytes of this total hold the image's width and row count, which is why both are
  // read back from its end once the length has been confirmed.
  size_t needed = 32 + paletteBytes * static_cast<size_t>(paletteCount);
  if (texture.size < needed) {
    return fail(error, tooShort(textureSectionIndex, texture.size,
                                to_string(paletteCount) + " palettes and the image size", needed));
  }
  const int unitsWide = readI16(texture.data + needed - 4);
  const int rows = readI16(texture.data + needed - 2);
  const std::string imageSize = to_string(unitsWide) + " by " + to_string(rows);
  if (unitsWide < 1 || rows < 1) {
    return fail(error, section + "image size " + imageSize + " is out of range (both must be at least 1)");
  }
  // The image takes two bytes per unit of width in each row: 16 by 32 adds 1024 bytes. Both
  // factors are at least 1 here, so the casts cannot turn a negative size into a huge one.
  needed += 2 * static_cast<size_t>(unitsWide) * static_cast<size_t>(rows);
  if (texture.size < needed) {
    return fail(error, tooShort(textureSectionIndex, texture.size, "its " + imageSize + " image", needed));
  }
  return true;
}

bool checkExtraBones(const Region& extra, const Region& skeleton, size_t boneCount, int textureCount,
                     std::string& error) {
  std::vector<ExtraBone> bones;
  std::string fault = readExtraBones(extra.data, extra.size, boneCount, textureCount, &bones);
  // A fault from readExtraBones skips the loop and keeps its own message; otherwise the loop stops
  // at the first clash.
  for (size_t i = 0; fault.empty() && i < bones.size(); ++i) {
    // Entry i of section 3 is the bone numbered humanBoneCount + i in the skeleton records, and
    // its mesh may come from only one of the two sections.
    const size_t bone = size_t{humanBoneCount} + i;
    if (bones[i].mesh != nullptr && meshOffset(skeleton, bone) != 0) {
      fault = "section 3: bone " + to_string(bone) + " has a mesh part in both section 0 and section 3";
    }
  }
  if (fault.empty()) return true;
  return fail(error, std::move(fault));
}

}  // namespace

bool checkArchive(const uint8_t* bytes, size_t size, std::string& error) {
  // The whole table must be present before checkSectionBounds reads its entries.
  if (size < sectionTableBytes) {
    return fail(error, "the archive is " + to_string(size) + " bytes long, too short for its section table (" +
                           to_string(sectionTableBytes) + " bytes)");
  }
  Region skeleton;
  Region pose;
  Region extra;
  Region texture;
  if (!checkSectionBounds(bytes, size, skeletonSectionIndex, skeleton, error) ||
      !checkSectionBounds(bytes, size, bindPoseSectionIndex, pose, error) ||
      !checkSectionBounds(bytes, size, extraBoneSectionIndex, extra, error) ||
      !checkSectionBounds(bytes, size, textureSectionIndex, texture, error)) {
    return false;
  }
  size_t boneCount = 0;
  int paletteCount = 0;
  // The palette count serves as the texture count for both mesh checks, so checkTexture has to
  // come before them.
  return checkSkeletonRecords(skeleton, boneCount, error) && checkBoneTree(skeleton, boneCount, error) &&
         checkBindPose(pose, boneCount, error) && checkTexture(texture, paletteCount, error) &&
         checkMeshParts(skeleton, boneCount, paletteCount, error) &&
         checkExtraBones(extra, skeleton, boneCount, paletteCount, error);
}
