/*
 * Checks the reader for binary mesh parts, both through Bone::loadMesh() and by calling
 * readMeshPart() directly. PartBytes assembles a part in file order: the vertex table with its
 * size in front, then groups, each a header with a record count followed by that many records. The
 * builder does not check the counts, so a test has to append as many records as it announced. The
 * good parts are compared field by field, while the damaged ones are judged by the exact message
 * and by how many primitives were kept.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "model/Bone.h"
#include "model/MeshPartReader.h"

namespace {

// Builds a mesh part byte by byte, little-endian.
struct PartBytes {
  std::vector<uint8_t> bytes;

  // Takes an int so that negative values can be written too: -8 becomes F8 FF, its 16 bit two's
  // complement with the low byte first.
  PartBytes& u16(int value) {
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    return *this;
  }
  PartBytes& u32(uint32_t value) { return u16(static_cast<int>(value & 0xFFFF)).u16(static_cast<int>(value >> 16)); }
  PartBytes& raw(std::initializer_list<int> values) {
    for (const int v : values) bytes.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  PartBytes& vertices(std::initializer_list<std::initializer_list<int>> list) {
    // The size is in bytes, at 8 per vertex: three 16 bit coordinates and one filler value. Four
    // vertices give 32.
    u32(static_cast<uint32_t>(8 * list.size()));
    for (const auto& v : list) {
      for (const int c : v) u16(c);
      u16(0x7777);  // unread
    }
    return *this;
  }
  // The second half of the header is a filler that the reader must not take for part of the count.
  PartBytes& group(int count) { return u16(count).u16(0xBEEF); }
  // Corners name their vertices by byte offset into the table, not by index, so vertex 2 is 16.
  PartBytes& offsets(int a, int b, int c, int d = 0) { return u16(a).u16(b).u16(c).u16(d); }
  // '0' or '2': three corners of colour, the code in byte 11.
  PartBytes& triangle(char code, int a, int b, int c, int tint = 10) {
    // The record is 8 bytes of offsets and 12 of colours, 20 in all. The fourth offset is a
    // filler, since a triangle has three corners.
    offsets(a, b, c, 0x5555);
    return raw(
        {tint, tint + 1, tint + 2, code, tint + 3, tint + 4, tint + 5, 0xEE, tint + 6, tint + 7, tint + 8, 0xEE});
  }
  PartBytes& quad(int a, int b, int c, int d) {
    // 8 bytes of offsets and 16 of colours make 24. The code stays at byte 11, so the reader can
    // find it before it knows the record's size.
    offsets(a, b, c, d);
    return raw({1, 2, 3, '8', 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0});
  }
  PartBytes& texturedTriangle(int page, int a, int b, int c) {
    // The shortest record, 16 bytes: the page is at byte 10 and the code at byte 11, between the
    // first texel pair and the other two.
    offsets(a, b, c, -1);
    return raw({11, 12, page, 'x', 13, 14, 15, 16});
  }
};

// Takes 4 + 32 = 36 bytes, so the first group header is at byte 36 and its first record at byte
// 40. The byte positions in the fault messages below build on this.
PartBytes withFourVertices() { return PartBytes{}.vertices({{1, 2, 3}, {-4, 5, 6}, {7, -8, 9}, {10, 11, -12}}); }

Bone loaded(const PartBytes& part) {
  Bone b;
  b.loadMesh(part.bytes.data(), part.bytes.size());
  return b;
}

TEST(ModelMeshPart, EmptyVertexTableAndNoGroups) {
  const Bone b = loaded(PartBytes{}.u32(0));
  EXPECT_TRUE(b.vertices.empty());
  EXPECT_TRUE(b.primitives.empty());
}

TEST(ModelMeshPart, VerticesAreReadAsSignedTriples) {
  const Bone b = loaded(withFourVertices());
  ASSERT_EQ(b.vertices.size(), 4u);
  // Stored as 0xFFFC, which an unsigned read would turn into 65532.
  EXPECT_EQ(b.vertices[1].x, -4);
  EXPECT_EQ(b.vertices[2].y, -8);
  EXPECT_EQ(b.vertices[3].z, -12);
}

TEST(ModelMeshPart, GroupsOfMixedRecordsAdvanceByEachRecordsSize) {
  // Group 0: '0', '8', '2'; an empty group; group 2: 'x', '0'. The last record proves the
  // cursor advanced by 4 + 20 + 24 + 20 + 4 + 4 + 16 bytes.
  PartBytes part = withFourVertices();
  part.group(3).triangle('0', 0, 8, 16).quad(0, 8, 16, 24).triangle('2', 24, 16, 8, 100);
  // An empty group is a header alone, so the next header follows at once.
  part.group(0);
  part.group(2).texturedTriangle(0x40, 24, 8, 0).triangle('0', 8, 8, 8, 200);
  const Bone b = loaded(part);
  ASSERT_EQ(b.primitives.size(), 5u);
  const std::vector<int> codes = {b.primitives[0].code, b.primitives[1].code, b.primitives[2].code,
                                  b.primitives[3].code, b.primitives[4].code};
  EXPECT_EQ(codes, (std::vector<int>{'0', '8', '2', 'x', '0'}));
  EXPECT_EQ(b.primitives[4].colors[0][0], 200);
}

TEST(ModelMeshPart, ColouredRecordsKeepTheirBytesAsTheyAre) {
  PartBytes part = withFourVertices();
  part.group(2).triangle('2', 0, 8, 24, 50).quad(24, 16, 8, 0);
  const Bone b = loaded(part);
  ASSERT_EQ(b.primitives.size(), 2u);
  const Primitive& t = b.primitives[0];
  EXPECT_EQ(t.vertexOffsets[2], 24);
  // Shifting by 3 divides by the 8 bytes of a vertex and gives its index.
  EXPECT_EQ(t.vertexOffsets[2] >> 3, 3);
  EXPECT_EQ(t.vertexOffsets[3], 0x5555);  // unused by a triangle, kept as read
  // The code shares the first colour's group of four bytes and is kept there as its fourth byte.
  EXPECT_EQ(std::vector<int>(t.colors[0], t.colors[0] + 4), (std::vector<int>{50, 51, 52, '2'}));
  EXPECT_EQ(std::vector<int>(t.colors[1], t.colors[1] + 4), (std::vector<int>{53, 54, 55, 0xEE}));
  EXPECT_EQ(std::vector<int>(t.colors[2], t.colors[2] + 3), (std::vector<int>{56, 57, 58}));
  const Primitive& q = b.primitives[1];
  EXPECT_EQ(q.vertexOffsets[3], 0);
  EXPECT_EQ(std::vector<int>(q.colors[3], q.colors[3] + 3), (std::vector<int>{10, 11, 12}));
}

TEST(ModelMeshPart, TexturedRecordsGiveThePageAndZeroExtendedTexels) {
  struct Case {
    int page;
    int texture;
  };
  // The top two bits of the page select the texture: 0x3F is the last page of texture 0, 0x40 the
  // first of texture 1, and 0xC0 and 0xFF are both in texture 3.
  for (const Case c : {Case{0x3F, 0}, Case{0x40, 1}, Case{0xC0, 3}, Case{0xFF, 3}}) {
    PartBytes part = withFourVertices();
    part.group(1).texturedTriangle(c.page, 0, 8, 16);
    part.bytes[part.bytes.size() - 1] = 0xFF;  // v of corner 2
    const Bone b = loaded(part);
    ASSERT_EQ(b.primitives.size(), 1u);
    const Primitive& p = b.primitives[0];
    EXPECT_EQ(p.texturePage, c.page);
    EXPECT_EQ(pageTexture(p.texturePage), c.texture);
    EXPECT_EQ(p.texCoords[0][0], 11);
    EXPECT_EQ(p.texCoords[0][1], 12);
    EXPECT_EQ(p.texCoords[1][0], 13);
    EXPECT_EQ(p.texCoords[1][1], 14);
    EXPECT_EQ(p.texCoords[2][0], 15);
    // The byte 0xFF must come out as 255; sign extension would make it -1.
    EXPECT_EQ(p.texCoords[2][1], 255);
  }
}

TEST(ModelMeshPart, LoadingAgainReplacesTheOldMesh) {
  PartBytes first = withFourVertices();
  first.group(2).triangle('0', 0, 8, 16).triangle('0', 0, 8, 16);
  Bone b = loaded(first);
  PartBytes second = PartBytes{}.vertices({{5, 5, 5}});
  // The new table holds one vertex, so 0 is the only valid offset. Vertices left over from the
  // first mesh would show in the size checks below.
  second.group(1).triangle('2', 0, 0, 0);
  b.loadMesh(second.bytes.data(), second.bytes.size());
  ASSERT_EQ(b.vertices.size(), 1u);
  EXPECT_EQ(b.vertices[0].x, 5);
  ASSERT_EQ(b.primitives.size(), 1u);
  EXPECT_EQ(b.primitives[0].code, '2');
}

// A fault stops the reader; what was read before it is kept, nothing after it is read.
TEST(ModelMeshPart, ReaderStopsAtTheFirstFaultWithAMessage) {
  struct Case {
    std::string name;
    PartBytes part;
    int textureCount;
    size_t primitivesKept;
    std::string message;
  };
  // Builds a part that announces two records, the first good and the second made by addFault. The
  // faulty one is therefore record 1, starts at byte 36 + 4 + 20 = 60, and leaves one primitive
  // kept.
  auto goodThen = [](auto addFault) {
    PartBytes part = withFourVertices();
    part.group(2).triangle('0', 0, 8, 16);
    addFault(part);
    return part;
  };
  // With a table of 32 bytes the valid offsets are 0, 8, 16 and 24, so 32 is the first one past
  // the end. In the last case page 0x80 selects texture 2, while a count of 2 allows just 0 and 1.
  const std::vector<Case> cases = {
      {"too short for V", PartBytes{}.raw({8, 0}), 4, 0, "too short for its vertex table size (the part is 2 bytes)"},
      {"V not a multiple of 8", PartBytes{}.u32(12).raw({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 4, 0,
       "vertex table size 12 is not a multiple of 8"},
      {"vertex table too long", PartBytes{}.u32(16).raw({0, 0, 0, 0, 0, 0, 0, 0}), 4, 0,
       "vertex table of 16 bytes runs past the end of the part (the part is 12 bytes)"},
      {"unknown code", goodThen([](PartBytes& p) { p.triangle('A', 0, 8, 16); }), 4, 1,
       "primitive record 1 has unknown code 0x41"},
      {"record cut short", goodThen([](PartBytes& p) {
         // The code at byte 71 is there and asks for 16 bytes, up to byte 76, but the part ends at
         // 73.
         p.offsets(0, 8, 16).raw({0, 0, 0, 'x', 0});
       }),
       4, 1, "primitive record 1 at byte 60 runs past the end of the part (the part is 73 bytes)"},
      {"code beyond the end", goodThen([](PartBytes& p) {
         // Here the part ends at byte 70, before the code at byte 71, so the reader must check the
         // bounds before it looks at the code.
         p.offsets(0, 8, 16).raw({0, 0});
       }),
       4, 1, "primitive record 1 at byte 60 runs past the end of the part (the part is 70 bytes)"},
      {"group header cut short", withFourVertices().group(1).triangle('0', 0, 8, 16).raw({1, 0}), 4, 1,
       "group 1 header at byte 60 runs past the end of the part (the part is 62 bytes)"},
      {"negative vertex offset", goodThen([](PartBytes& p) { p.triangle('0', 0, -8, 16); }), 4, 1,
       "primitive record 1: corner 1 has vertex offset -8, which is not a multiple of 8 below the vertex table size 32"},
      {"vertex offset off the grid", goodThen([](PartBytes& p) { p.triangle('2', 0, 8, 12); }), 4, 1,
       "primitive record 1: corner 2 has vertex offset 12, which is not a multiple of 8 below the vertex table size 32"},
      {"vertex offset past the table", goodThen([](PartBytes& p) { p.quad(0, 8, 16, 32); }), 4, 1,
       "primitive record 1: corner 3 has vertex offset 32, which is not a multiple of 8 below the vertex table size 32"},
      {"texture beyond the palettes", goodThen([](PartBytes& p) { p.texturedTriangle(0x80, 0, 8, 16); }), 2, 1,
       "primitive record 1: texture page 0x80 selects texture 2, but there are only 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An exact-size copy, so a sanitizer build sees any read past the part.
    const std::vector<uint8_t> exact(c.part.bytes);
    std::vector<MeshVertex> vertices;
    std::vector<Primitive> primitives;
    // The whole text is compared, so changing the wording of a message means changing this table
    // too.
    EXPECT_EQ(readMeshPart(exact.data(), exact.size(), c.textureCount, &vertices, &primitives), c.message);
    EXPECT_EQ(primitives.size(), c.primitivesKept);
  }
}

TEST(ModelMeshPart, TrianglesIgnoreTheirFourthOffsetAndZeroGroupsCountsAreFine) {
  PartBytes part = withFourVertices();
  part.group(1).texturedTriangle(0x00, 0, 8, 16);  // corner 3 holds -1
  part.group(0).group(0);                          // trailing empty groups
  std::vector<Primitive> primitives;
  EXPECT_EQ(readMeshPart(part.bytes.data(), part.bytes.size(), 1, nullptr, &primitives), "");
  EXPECT_EQ(primitives.size(), 1u);
  // Both outputs may be null, which checks a part without storing it. A page selects texture 3 at
  // most, so a count of INT_MAX rules out the texture fault.
  EXPECT_EQ(readMeshPart(part.bytes.data(), part.bytes.size(), INT_MAX, nullptr, nullptr), "");
}

}  // namespace
