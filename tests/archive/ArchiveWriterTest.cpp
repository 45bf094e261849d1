/*
 * Pins down the byte layout that writeArchive produces, reading the bytes directly instead of
 * through the scene build. Most tests write the same three-bone description and use the
 * ArchiveLayout filled in by that call to find a section, record or field, then check both the
 * reported place and the bytes there. The last test feeds descriptions that do not fit the format
 * and checks the empty result and the refusal text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"

namespace {

// Little-endian, with no bounds check. The top byte is widened to unsigned before its shift,
// because a byte of 128 or more shifted by 24 would not fit a signed int.
uint32_t readU32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}
int readU16(const std::vector<uint8_t>& bytes, size_t at) { return bytes[at] | bytes[at + 1] << 8; }
// The narrowing cast restores the sign: bytes FB FF read as 65531 and become -5.
int readI16(const std::vector<uint8_t>& bytes, size_t at) { return static_cast<int16_t>(readU16(bytes, at)); }

// Each corner gets its value in a different channel, so a swapped corner or channel shows up in
// the record bytes.
Primitive colouredTriangle(int16_t a, int16_t b, int16_t c) {
  Primitive p;
  p.code = opaqueTriangleCode;
  p.vertexOffsets[0] = a;
  p.vertexOffsets[1] = b;
  p.vertexOffsets[2] = c;
  p.colors[0][0] = 255;
  p.colors[1][1] = 128;
  p.colors[2][2] = 7;
  return p;
}

Primitive texturedTriangle(int page) {
  Primitive p;
  p.code = texturedTriangleCode;
  p.texturePage = page;
  p.texCoords[0][0] = 1;
  p.texCoords[0][1] = 2;
  p.texCoords[1][0] = 3;
  p.texCoords[1][1] = 4;
  p.texCoords[2][0] = 5;
  p.texCoords[2][1] = 6;
  return p;
}

// Root, a bone with a two-group mesh part and a bone without one.
ArchiveDescription twoBoneDescription() {
  ArchiveDescription d;
  d.bones.resize(3);
  // Read in a row, the hex digits of the first two bones' angles count upwards, which makes a
  // misplaced nibble easy to spot in the packed stream.
  d.bones[0].bindAngles = {0x123, 0x456, 0x789};
  d.bones[1].parent = 0;
  d.bones[1].length = -5;
  d.bones[1].bindAngles = {0xABC, 0xDEF, 0x012};
  d.bones[1].hasMesh = true;
  d.bones[1].vertices = {{1, -2, 3, 0}, {4, 5, -6, 0}, {7, 8, 9, 0}};
  d.bones[1].groups = {{colouredTriangle(0, 8, 16), colouredTriangle(16, 8, 0)}, {texturedTriangle(0x40)}};
  d.bones[2].parent = 1;
  d.bones[2].length = 32767;
  d.palettes.resize(2);
  d.palettes[0][1] = 0x7FFF;
  d.imageUnitsWide = 2;
  d.imageRows = 3;
  // Two units by three rows at 2 bytes a unit make 12 bytes.
  d.image.assign(12, 0x21);
  return d;
}

TEST(ArchiveWriter, SectionTableCoversTheFileAndLeavesUnusedSectionsEmpty) {
  ArchiveLayout layout;
  const std::vector<uint8_t> bytes = writeArchive(twoBoneDescription(), layout);
  ASSERT_FALSE(bytes.empty());
  // The table starts at byte 4 and its entries take 4 bytes: 4 + 97 * 4 = 392.
  EXPECT_EQ(readU32(bytes, 4), 392u);  // section 0 right after the 97-entry table
  for (int i = 0; i < archiveTableEntries; ++i) {
    EXPECT_EQ(readU32(bytes, 4 + 4 * static_cast<size_t>(i)), layout.sectionStarts[static_cast<size_t>(i)]) << i;
  }
  // A section ends where the next one starts, so the last entry holds the file size and two equal
  // neighbours mean an empty section.
  EXPECT_EQ(layout.sectionStarts[96], bytes.size());
  EXPECT_EQ(layout.sectionStarts[1], layout.sectionStarts[2]);
  for (size_t i = 3; i < 95; ++i) EXPECT_EQ(layout.sectionStarts[i], layout.sectionStarts[i + 1]) << i;
}

TEST(ArchiveWriter, SkeletonRecordsAndMeshPartsSitWhereTheReaderLooks) {
  ArchiveLayout layout;
  const std::vector<uint8_t> bytes = writeArchive(twoBoneDescription(), layout);
  const size_t s0 = layout.sectionStarts[0];
  // The stored count leaves out the root: three bones give 2.
  EXPECT_EQ(readU16(bytes, s0), 2);  // K
  EXPECT_EQ(layout.boneRecords[1], s0 + 12);
  EXPECT_EQ(layout.boneRecords[2], s0 + 20);
  EXPECT_EQ(readU16(bytes, s0 + 12), 0);
  EXPECT_EQ(readI16(bytes, s0 + 14), -5);
  EXPECT_EQ(readU16(bytes, s0 + 20), 1);
  EXPECT_EQ(readI16(bytes, s0 + 22), 32767);
  EXPECT_EQ(readU16(bytes, s0 + 20 + 4), 0);  // bone 2 has no mesh part

  const MeshPartLayout& part = layout.meshParts[1];
  // The mesh offset sits 4 bytes into the bone record and counts from the start of section 0; 0
  // stands for no mesh part.
  EXPECT_EQ(static_cast<size_t>(readU16(bytes, s0 + 16)), part.start - s0);
  EXPECT_EQ(part.end, layout.sectionStarts[1]);  // the last part runs to the end of section 0
  EXPECT_EQ(readU32(bytes, part.start), 24u);    // three vertices
  EXPECT_EQ(readI16(bytes, part.start + 4 + 2), -2);
  ASSERT_EQ(part.groupHeaders.size(), 2u);
  ASSERT_EQ(part.records.size(), 3u);
  // A 4-byte table size and 24 bytes of vertices put the first group header at 28.
  EXPECT_EQ(part.groupHeaders[0], part.start + 28);
  EXPECT_EQ(readU16(bytes, part.groupHeaders[0]), 2);
  EXPECT_EQ(part.records[1], part.records[0] + 20);
  EXPECT_EQ(part.groupHeaders[1], part.records[1] + 20);
  EXPECT_EQ(part.records[2], part.groupHeaders[1] + 4);
  EXPECT_EQ(part.end, part.records[2] + 16);
  // A coloured record: offsets, corner colours, the code in byte 11.
  const size_t r0 = part.records[0];
  EXPECT_EQ(readI16(bytes, r0 + 2), 8);
  EXPECT_EQ(bytes[r0 + 8], 255);
  EXPECT_EQ(bytes[r0 + 11], '0');
  // Corner colours start at byte 8 and take 4 bytes each, so green of corner 1 is at 8 + 4 + 1 =
  // 13 and blue of corner 2 at 8 + 8 + 2 = 18.
  EXPECT_EQ(bytes[r0 + 13], 128);
  EXPECT_EQ(bytes[r0 + 18], 7);
  // A textured record: u, v, page, code, then two more corners.
  const std::vector<uint8_t> textured(bytes.begin() + static_cast<long>(part.records[2]) + 8,
                                      bytes.begin() + static_cast<long>(part.records[2]) + 16);
  EXPECT_EQ(textured, (std::vector<uint8_t>{1, 2, 0x40, 'x', 3, 4, 5, 6}));
}

TEST(ArchiveWriter, BindAnglesArePackedTwelveBitsMostSignificantFirst) {
  ArchiveLayout layout;
  const std::vector<uint8_t> bytes = writeArchive(twoBoneDescription(), layout);
  EXPECT_EQ(layout.bindAngles, layout.sectionStarts[2] + 11);
  // Taking the bytes up to the next section also checks the length: nothing may follow the
  // fourteenth byte.
  const std::vector<uint8_t> stream(bytes.begin() + static_cast<long>(layout.bindAngles),
                                    bytes.begin() + static_cast<long>(layout.sectionStarts[3]));
  // Three bones take 108 bits: 13.5 bytes, the last nibble padded with zero.
  EXPECT_EQ(stream, (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x12, 0, 0, 0, 0, 0}));
}

TEST(ArchiveWriter, TextureSectionHoldsPalettesSizeAndImage) {
  ArchiveLayout layout;
  const std::vector<uint8_t> bytes = writeArchive(twoBoneDescription(), layout);
  const size_t s95 = layout.sectionStarts[95];
  EXPECT_EQ(layout.paletteCount, s95 + 18);
  EXPECT_EQ(readI16(bytes, s95 + 18), 2);
  EXPECT_EQ(readU16(bytes, s95 + 20 + 2), 0x7FFF);  // palette 0, entry 1
  EXPECT_EQ(layout.imageUnitsWide, s95 + 28 + 64);
  EXPECT_EQ(readI16(bytes, s95 + 28 + 64), 2);
  EXPECT_EQ(readI16(bytes, s95 + 30 + 64), 3);
  EXPECT_EQ(layout.image, s95 + 32 + 64);
  EXPECT_EQ(bytes.size() - layout.image, 12u);
  EXPECT_EQ(bytes[layout.image], 0x21);
}

TEST(ArchiveWriter, RefusesWhatTheFormatCannotHoldAndSaysWhy) {
  ArchiveLayout layout;
  EXPECT_TRUE(writeArchive(ArchiveDescription{}, layout).empty());  // not even a root
  EXPECT_EQ(layout.refusal, "0 bones: an archive holds 1 to 65536");
  ArchiveDescription tooFar = twoBoneDescription();
  // Bone 1's part starts at 28 and takes 4 + 9000 * 8 bytes of vertices, then 4 + 40 and 4 + 16
  // for its groups, so bone 2's would start at 72096. Bone 2 needs a mesh, or no offset would
  // overflow.
  tooFar.bones[1].vertices.resize(9000);  // pushes bone 2's part past byte 65535
  tooFar.bones[2].hasMesh = true;
  EXPECT_TRUE(writeArchive(tooFar, layout).empty());
  EXPECT_EQ(layout.refusal,
            "bone 2: its mesh part would start at byte 72096 of the skeleton section, past the 65535 a mesh offset "
            "can hold");
  ArchiveDescription wide = twoBoneDescription();
  // 40000 would fit an unsigned 16-bit field, but not a signed one, whose limit is 32767.
  wide.imageUnitsWide = 40000;
  EXPECT_TRUE(writeArchive(wide, layout).empty());
  EXPECT_EQ(layout.refusal, "2 palettes of a 40000 by 3 image do not fit their 16-bit fields");
  // The layout still carries the last refusal here, so this shows that a successful write clears
  // it.
  EXPECT_FALSE(writeArchive(twoBoneDescription(), layout).empty());
  EXPECT_TRUE(layout.refusal.empty());
}

}  // namespace
