/*
 * Walks the records of the bones past the human 32 with one cursor, in which each size is tested
 * before the bytes it covers are read. A record is a name, a role, three joint coordinates, a mesh
 * size and the mesh itself, which goes through readMeshPart. The first fault ends the walk, and
 * records appended before it stay in the caller's vector.
 */
#include "model/ExtraBones.h"

#include <set>

#include "model/BoneNames.h"
#include "model/BoneRoles.h"
#include "model/LittleEndian.h"
#include "model/MeshPartReader.h"
#include "model/ModelArchive.h"

namespace {

using std::to_string;

// Reads the section front to back, never past its end.
struct SectionCursor {
  const uint8_t* data;
  size_t size;
  size_t at = 0;

  // at never exceeds size, so the subtraction cannot wrap, whereas at + count could for a huge
  // count.
  bool has(size_t count) const { return size - at >= count; }
};

std::string lowered(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The message for a text field that is not printable ASCII without spaces, or empty if it is.
std::string textFault(const std::string& text, const char* what) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c <= 0x20 || c >= 0x7F) {
      return std::string("its ") + what + " has byte " + to_string(c) + " at " + to_string(i) +
             ", not printable ASCII without spaces";
    }
  }
  if (text.size() > maxExtraBoneText) {
    return std::string("its ") + what + " is " + to_string(text.size()) + " bytes long, more than the " +
           to_string(maxExtraBoneText) + " allowed";
  }
  return {};
}

bool readText(SectionCursor& cursor, std::string& text) {
  if (!cursor.has(1)) return false;
  // One length byte precedes the characters, so a text takes 1 to 256 bytes; the cursor moves only
  // when all of them are there.
  const size_t length = cursor.data[cursor.at];
  if (!cursor.has(1 + length)) return false;
  text.assign(reinterpret_cast<const char*>(cursor.data + cursor.at + 1), length);
  cursor.at += 1 + length;
  return true;
}

}  // namespace

std::string readExtraBones(const uint8_t* data, size_t size, size_t boneCount, int textureCount,
                           std::vector<ExtraBone>* bones) {
  if (size == 0) return {};
  const std::string section = "section " + to_string(extraBoneSectionIndex) + ": ";
  if (size < 2) return section + "it is " + to_string(size) + " bytes long, too short for its bone count (2 bytes)";
  const size_t count = readU16(data);
  // A skeleton of 35 bones needs 3 records; one of 32 or fewer needs 0.
  const size_t extra = boneCount > humanBoneCount ? boneCount - humanBoneCount : 0;
  if (count != extra) {
    return section + "it describes " + to_string(count) + " bones, but the skeleton has " + to_string(extra) +
           " bones from index 32 on";
  }
  std::set<std::string> names;
  // The table's names are already lower case, so they go in as they are and match what lowered
  // gives below.
  for (const char* name : boneNames) names.insert(name);
  SectionCursor cursor{data, size, 2};
  for (size_t i = 0; i < count; ++i) {
    const size_t index = humanBoneCount + i;
    const std::string where = section + "bone " + to_string(index) + " at byte " + to_string(cursor.at) + ": ";
    ExtraBone bone;
    // The 10 bytes are three 16-bit coordinates and the 32-bit mesh size, tested together so the
    // reads below need no test of their own.
    if (!readText(cursor, bone.name) || !readText(cursor, bone.role) || !cursor.has(10)) {
      return where + "its record runs past the end of the section (" + to_string(size) + " bytes)";
    }
    for (int16_t& coordinate : bone.jointOffset) {
      coordinate = readI16(data + cursor.at);
      cursor.at += 2;
    }
    bone.meshSize = readU32(data + cursor.at);
    cursor.at += 4;
    if (!cursor.has(bone.meshSize)) {
      return where + "its mesh part of " + to_string(bone.meshSize) + " bytes runs past the end of the section (" +
             to_string(size) + " bytes)";
    }
    if (bone.meshSize > 0) {
      bone.mesh = data + cursor.at;
      // Null vectors make this a check only; the record keeps a pointer into the section, so data
      // must outlive it.
      const std::string meshFault = readMeshPart(bone.mesh, bone.meshSize, textureCount, nullptr, nullptr);
      if (!meshFault.empty()) return where + "mesh part at byte " + to_string(cursor.at) + ": " + meshFault;
      cursor.at += bone.meshSize;
    }
    std::string fault = textFault(bone.name, "name");
    if (fault.empty()) fault = textFault(bone.role, "role");
    // The insert both tests and records the name. Empty names are skipped, so several bones may go
    // unnamed.
    if (fault.empty() && !bone.name.empty() && !names.insert(lowered(bone.name)).second) {
      fault = "its name \"" + bone.name + "\" is another bone's already (names are told apart ignoring case)";
    }
    if (!fault.empty()) return where + fault;
    if (bones != nullptr) bones->push_back(std::move(bone));
  }
  // Leftover bytes are refused, so the records must fill the section exactly.
  if (cursor.at != size) {
    return section + to_string(size - cursor.at) + " bytes follow the last bone's record at byte " +
           to_string(cursor.at);
  }
  return {};
}
