/*
 * Walks one mesh part front to back: a 4-byte table size, the vertex table, then groups of
 * primitive records whose length depends on a code inside each. The same walk serves a check with
 * null vectors and Bone::loadMesh, which passes its own to be filled. Each record is measured,
 * decoded and tested before it is stored, and the first fault ends the walk with a message.
 */
#include <cassert>
#include <climits>
#include <cstring>

#include "model/Bone.h"
#include "model/LittleEndian.h"
#include "model/MeshPartReader.h"

namespace {

constexpr size_t vertexBytes = 8;
constexpr size_t groupHeaderBytes = 4;
constexpr size_t codeByte = 11;

std::string hexByte(unsigned value) {
  static const char digits[] = "0123456789ABCDEF";
  return std::string("0x") + digits[(value >> 4) & 15] + digits[value & 15];
}

Primitive decodeRecord(const uint8_t* record) {
  Primitive primitive;
  primitive.code = static_cast<int8_t>(record[codeByte]);
  // All four offsets are read even for a triangle; they fill the first 8 bytes, which every record
  // kind has. primitiveFault tests only the corners the code uses.
  for (int corner = 0; corner < 4; ++corner) primitive.vertexOffsets[corner] = readI16(record + 2 * corner);
  if (primitive.code == texturedTriangleCode) {
    primitive.texturePage = record[10];
    // The pairs are not evenly spaced because bytes 10 and 11, after the first pair, hold the
    // texture page and the code.
    const size_t texelBytes[3] = {8, 12, 14};
    for (int corner = 0; corner < 3; ++corner) {
      primitive.texCoords[corner][0] = record[texelBytes[corner]];
      primitive.texCoords[corner][1] = record[texelBytes[corner] + 1];
    }
  } else {
    const int corners = primitive.code == opaqueQuadCode ? 4 : 3;
    // Colours start at bytes 8, 12, 16 and, for a quad, 20. The fourth byte of the first one is
    // byte 11, the code itself.
    for (int corner = 0; corner < corners; ++corner) std::memcpy(primitive.colors[corner], record + 8 + 4 * corner, 4);
  }
  return primitive;
}

// Why the primitive cannot be drawn from this vertex table and texture list; empty if it can.
std::string primitiveFault(const Primitive& primitive, uint32_t vertexTableBytes, int textureCount) {
  const int corners = primitive.code == opaqueQuadCode ? 4 : 3;
  for (int corner = 0; corner < corners; ++corner) {
    const int offset = primitive.vertexOffsets[corner];
    // The sign is tested first, since a negative offset would turn into a huge value in the cast.
    // With a table of 24 bytes, 16 is the last offset accepted.
    if (offset < 0 || offset % static_cast<int>(vertexBytes) != 0 ||
        static_cast<uint32_t>(offset) >= vertexTableBytes) {
      return "corner " + std::to_string(corner) + " has vertex offset " + std::to_string(offset) +
             ", which is not a multiple of 8 below the vertex table size " + std::to_string(vertexTableBytes);
    }
  }
  if (primitive.code == texturedTriangleCode && pageTexture(primitive.texturePage) >= textureCount) {
    return "texture page " + hexByte(static_cast<unsigned>(primitive.texturePage)) + " selects texture " +
           std::to_string(pageTexture(primitive.texturePage)) + ", but there are only " + std::to_string(textureCount);
  }
  return {};
}

}  // namespace

// Eight bytes of offsets plus 4 per coloured corner give 20 for a triangle and 24 for a quad. The
// result 0 marks an unknown code, which readMeshPart reports as a fault.
size_t primitiveRecordSize(uint8_t code) {
  switch (code) {
    case opaqueTriangleCode:
    case translucentTriangleCode: return 20;
    case opaqueQuadCode: return 24;
    case texturedTriangleCode: return 16;
    default: return 0;
  }
}

std::string readMeshPart(const uint8_t* data, size_t size, int textureCount, std::vector<MeshVertex>* vertices,
                         std::vector<Primitive>* primitives) {
  auto partSize = [size] { return " (the part is " + std::to_string(size) + " bytes)"; };
  if (size < 4) return "too short for its vertex table size" + partSize();
  const uint32_t vertexTableBytes = readU32(data);
  if (vertexTableBytes % vertexBytes != 0) {
    return "vertex table size " + std::to_string(vertexTableBytes) + " is not a multiple of 8";
  }
  // size is at least 4 here, so the subtraction cannot wrap.
  if (vertexTableBytes > size - 4) {
    return "vertex table of " + std::to_string(vertexTableBytes) + " bytes runs past the end of the part" + partSize();
  }
  if (vertices != nullptr) {
    vertices->reserve(vertices->size() + vertexTableBytes / vertexBytes);
    for (size_t at = 4; at < 4 + vertexTableBytes; at += vertexBytes) {
      const uint8_t* v = data + at;
      vertices->push_back({readI16(v), readI16(v + 2), readI16(v + 4), readI16(v + 6)});
    }
  }
  // A table of 24 bytes, or 3 vertices, puts the first group at byte 28. A part that ends right
  // there is sound and has no primitives.
  size_t at = 4 + vertexTableBytes;
  // Counts on across groups, so a message gives the record's place in the whole part.
  size_t recordIndex = 0;
  auto recordFault = [&](const std::string& what) { return "primitive record " + std::to_string(recordIndex) + what; };
  auto runsPast = [&] { return " at byte " + std::to_string(at) + " runs past the end of the part" + partSize(); };
  for (size_t groupIndex = 0; at < size; ++groupIndex) {
    if (size - at < groupHeaderBytes) return "group " + std::to_string(groupIndex) + " header" + runsPast();
    const unsigned count = readU16(data + at);
    // Only the first two header bytes, the record count, are used; the other two are stepped over.
    at += groupHeaderBytes;
    for (unsigned i = 0; i < count; ++i, ++recordIndex) {
      // The code at byte 11 must lie inside the part before it can tell the record's full size,
      // which is tested next.
      if (size - at <= codeByte) return recordFault(runsPast());
      const uint8_t code = data[at + codeByte];
      const size_t recordSize = primitiveRecordSize(code);
      if (recordSize == 0) return recordFault(" has unknown code " + hexByte(code));
      if (size - at < recordSize) return recordFault(runsPast());
      const Primitive primitive = decodeRecord(data + at);
      const std::string fault = primitiveFault(primitive, vertexTableBytes, textureCount);
      if (!fault.empty()) return recordFault(": " + fault);
      if (primitives != nullptr) primitives->push_back(primitive);
      at += recordSize;
    }
  }
  return {};
}

void Bone::loadMesh(const uint8_t* data, size_t size) {
  // readMeshPart appends, so the old mesh has to go first.
  vertices.clear();
  primitives.clear();
  // The archive check has refused every part with a fault; on one that slipped past, the reader
  // stops at the fault and keeps what it read so far, so nothing outside the part is read.
  [[maybe_unused]] const std::string fault = readMeshPart(data, size, INT_MAX, &vertices, &primitives);
  assert(fault.empty());
}
