/*
 * Breaks copies of one small, valid archive in many ways and checks how checkArchive and
 * buildSceneModel take them. writeArchive supplies the bytes together with an ArchiveLayout of
 * byte positions, which the damage table uses to find the value it overwrites. The named cases
 * expect the same exact message from both functions. Other tests cover bytes that may hold any
 * value, the depth limit on bone chains, and a sweep over truncations and byte changes. Where the
 * check accepts an archive in that sweep, the build must succeed with vertex and texture indices
 * in range.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "model/ArchiveCheck.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "model/TestArchives.h"

namespace {

using testarchives::bone;

// Writes the low byte first. Negative values are passed as their two's complement bits: -8 is
// given as 0xFFF8 and stored as F8 FF. The range is not checked, so at + 1 must lie inside the
// bytes.
void setU16(std::vector<uint8_t>& bytes, size_t at, int value) {
  bytes[at] = static_cast<uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}
// The low half goes first, to match the byte order of setU16.
void setU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  setU16(bytes, at, static_cast<int>(value & 0xFFFF));
  setU16(bytes, at + 2, static_cast<int>(value >> 16));
}
// The table begins at byte 4 with 4 bytes per entry, and a section ends where the next one starts.
// Moving start 3 therefore changes where section 2 ends, and entry 96, at byte 388, is the end of
// section 95. This is why the table ends at byte 392.
void setSectionStart(std::vector<uint8_t>& bytes, int section, size_t start) {
  setU32(bytes, 4 + 4 * static_cast<size_t>(section), static_cast<uint32_t>(start));
}

// Checks the bytes from an allocation of exactly their size, so that a sanitizer build
// catches any read past the end.
bool checkExactCopy(const std::vector<uint8_t>& bytes, std::string& error) {
  // An empty input gets one byte of storage, yet the check is still told a size of 0.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
  std::copy(bytes.begin(), bytes.end(), copy.get());
  return checkArchive(copy.get(), bytes.size(), error);
}

// The small character's layout, as the writer puts it: section 0 at 392 with K = 3, records
// ending at section byte 36, bone 1's mesh part at 36 (V = 32; records at part bytes 40, 60,
// 88, 108) and bone 3's at 160; section 0 is 216 bytes, section 2 29, section 95 108.
struct Damage {
  std::string name;
  // Receives a fresh copy of the good archive along with that archive's layout. The layout is not
  // updated, so its positions describe the bytes before the damage.
  std::function<void(std::vector<uint8_t>&, const ArchiveLayout&)> damage;
  // Compared as a whole, so a changed word or number in the check's message fails the case.
  std::string message;
};

// The numbers in the messages follow from the small character. Bone records take 8 bytes each
// after a 12-byte start, so a count of 1000 needs 12 + 8 * 1000 = 8012 bytes. A mesh part ends at
// the next part's offset or at the section's end. Moving bone 3's part from 160 to 162 thus
// stretches bone 1's from 124 to 126 bytes, which leaves 2 bytes after its last record, too few
// for another 4-byte group header.
std::vector<Damage> damages() {
  // Gives the position of a primitive record in the whole archive. Within a record, corner k's
  // vertex offset is at byte 2 * k, the texture page at byte 10 and the code at byte 11. The
  // lambdas that use this helper capture it by value, because they are called after this function
  // has returned.
  auto record = [](const ArchiveLayout& l, size_t part, size_t index) { return l.meshParts[part].records[index]; };
  // In section 95 the palette count ends at byte 20, each palette takes 32 bytes, and the image
  // follows 12 bytes after the palettes at 2 bytes a unit. So 4 palettes need 20 + 128 + 12 = 160
  // bytes, and a 32767 by 3 image behind 2 palettes needs 96 + 196602 = 196698. The fields are
  // signed: 0xFFFF reads as -1 and 0xFFFD as -3.
  return {
      {"empty", [](auto& b, auto&) { b.clear(); },
       "the archive is 0 bytes long, too short for its section table (392 bytes)"},
      {"cut inside the section table", [](auto& b, auto&) { b.resize(391); },
       "the archive is 391 bytes long, too short for its section table (392 bytes)"},
      {"cut at the end", [](auto& b, auto&) { b.pop_back(); },
       "section 95 ends at byte 745, past the end of the archive (744 bytes)"},
      {"section starts past the end", [](auto& b, auto&) { setSectionStart(b, 0, 0xFFFFFFFF); },
       "section 0 starts at byte 4294967295, past the end of the archive (745 bytes)"},
      {"section ends before it starts", [](auto& b, auto& l) { setSectionStart(b, 3, l.sectionStarts[2] - 1); },
       "section 2 ends at byte 607, before its start at byte 608"},
      {"section 0 too short for K", [](auto& b, auto& l) { setSectionStart(b, 1, l.sectionStarts[0] + 1); },
       "section 0 is 1 bytes long, too short for the bone count (2 bytes)"},
      {"section 0 too short for the records", [](auto& b, auto& l) { setU16(b, l.sectionStarts[0], 1000); },
       "section 0 is 216 bytes long, too short for the records of 1000 bones besides the root (8012 bytes)"},
      {"parent out of range", [](auto& b, auto& l) { setU16(b, l.boneRecords[2], 40); },
       "section 0, bone 2: parent index 40 is out of range (0..3)"},
      {"bone its own parent", [](auto& b, auto& l) { setU16(b, l.boneRecords[1], 1); },
       "section 0, bone 1: it is its own ancestor, so the bones do not form one tree under bone 0"},
      {"two bones each other's parent", [](auto& b, auto& l) { setU16(b, l.boneRecords[3], 2); },
       "section 0, bone 2: it is its own ancestor, so the bones do not form one tree under bone 0"},
      {"mesh offset inside the records", [](auto& b, auto& l) { setU16(b, l.boneRecords[1] + 4, 20); },
       "section 0, bone 1: mesh offset 20 lies inside the bone records, which end at byte 36"},
      {"mesh offset past the section", [](auto& b, auto& l) { setU16(b, l.boneRecords[3] + 4, 217); },
       "section 0, bone 3: mesh offset 217 lies past the end of the section (216 bytes)"},
      {"mesh offsets not increasing", [](auto& b, auto& l) { setU16(b, l.boneRecords[3] + 4, 36); },
       "section 0, bone 3: mesh offset 36 does not come after bone 1's mesh offset 36"},
      {"empty last mesh part", [](auto& b, auto& l) { setSectionStart(b, 1, l.meshParts[3].start); },
       "section 0, bone 3, mesh part at byte 160: too short for its vertex table size (the part is 0 bytes)"},
      {"vertex table size not a multiple of 8", [](auto& b, auto& l) { setU32(b, l.meshParts[1].start, 33); },
       "section 0, bone 1, mesh part at byte 36: vertex table size 33 is not a multiple of 8"},
      {"vertex table past the part", [](auto& b, auto& l) { setU32(b, l.meshParts[3].start, 800); },
       "section 0, bone 3, mesh part at byte 160: vertex table of 800 bytes runs past the end of the part (the part "
       "is 56 bytes)"},
      {"group header past the part", [](auto& b, auto& l) { setU16(b, l.boneRecords[3] + 4, 162); },
       "section 0, bone 1, mesh part at byte 36: group 2 header at byte 124 runs past the end of the part (the part "
       "is 126 bytes)"},
      {"group count past the part", [](auto& b, auto& l) { setU16(b, l.meshParts[1].groupHeaders[1], 3); },
       "section 0, bone 1, mesh part at byte 36: primitive record 4 at byte 124 runs past the end of the part (the "
       "part is 124 bytes)"},
      {"unknown code", [=](auto& b, auto& l) { b[record(l, 1, 1) + 11] = 'A'; },
       "section 0, bone 1, mesh part at byte 36: primitive record 1 has unknown code 0x41"},
      {"code with another record size", [=](auto& b, auto& l) { b[record(l, 1, 3) + 11] = '8'; },
       "section 0, bone 1, mesh part at byte 36: primitive record 3 at byte 108 runs past the end of the part (the "
       "part is 124 bytes)"},
      {"negative vertex offset", [=](auto& b, auto& l) { setU16(b, record(l, 1, 0) + 2, 0xFFF8); },
       "section 0, bone 1, mesh part at byte 36: primitive record 0: corner 1 has vertex offset -8, which is not a "
       "multiple of 8 below the vertex table size 32"},
      {"vertex offset between vertices", [=](auto& b, auto& l) { setU16(b, record(l, 1, 2) + 4, 12); },
       "section 0, bone 1, mesh part at byte 36: primitive record 2: corner 2 has vertex offset 12, which is not a "
       "multiple of 8 below the vertex table size 32"},
      {"quad corner 3 past the table", [=](auto& b, auto& l) { setU16(b, record(l, 1, 1) + 6, 32); },
       "section 0, bone 1, mesh part at byte 36: primitive record 1: corner 3 has vertex offset 32, which is not a "
       "multiple of 8 below the vertex table size 32"},
      {"texture beyond the palettes", [=](auto& b, auto& l) { b[record(l, 3, 0) + 10] = 0x80; },
       "section 0, bone 3, mesh part at byte 160: primitive record 0: texture page 0x80 selects texture 2, but there "
       "are only 2"},
      {"bind pose too short", [](auto& b, auto& l) { setSectionStart(b, 3, l.sectionStarts[3] - 1); },
       "section 2 is 28 bytes long, too short for the bind pose of 4 bones (29 bytes)"},
      {"texture too short for P", [](auto& b, auto& l) { setSectionStart(b, 96, l.sectionStarts[95] + 19); },
       "section 95 is 19 bytes long, too short for the palette count (20 bytes)"},
      {"no palettes", [](auto& b, auto& l) { setU16(b, l.paletteCount, 0); }, "section 95: palette count 0 is below 1"},
      {"negative palette count", [](auto& b, auto& l) { setU16(b, l.paletteCount, 0xFFFF); },
       "section 95: palette count -1 is below 1"},
      {"too many palettes", [](auto& b, auto& l) { setU16(b, l.paletteCount, 4); },
       "section 95 is 108 bytes long, too short for 4 palettes and the image size (160 bytes)"},
      {"zero width", [](auto& b, auto& l) { setU16(b, l.imageUnitsWide, 0); },
       "section 95: image size 0 by 3 is out of range (both must be at least 1)"},
      {"negative height", [](auto& b, auto& l) { setU16(b, l.imageRows, 0xFFFD); },
       "section 95: image size 2 by -3 is out of range (both must be at least 1)"},
      {"image past the section", [](auto& b, auto& l) { setU16(b, l.imageUnitsWide, 32767); },
       "section 95 is 108 bytes long, too short for its 32767 by 3 image (196698 bytes)"},
  };
}

TEST(ArchiveWriterDamagedArchive, EachBrokenLimitIsRefusedWithItsMessage) {
  ArchiveLayout layout;
  const std::vector<uint8_t> good = writeArchive(testarchives::smallCharacter(), layout);
  // The expected messages quote positions in this exact archive, such as its end at 745, so a
  // change in the writer's output shows up here first.
  ASSERT_EQ(good.size(), 745u);
  std::string error;
  // The undamaged bytes must pass, or the refusals below would prove nothing about the damage.
  ASSERT_TRUE(checkExactCopy(good, error)) << error;
  for (const Damage& d : damages()) {
    SCOPED_TRACE(d.name);
    std::vector<uint8_t> bytes = good;
    d.damage(bytes, layout);
    error.clear();
    EXPECT_FALSE(checkExactCopy(bytes, error));
    EXPECT_EQ(error, d.message);
    // The list starts with one model, so finding it empty shows that a refused build clears it
    // rather than leaving it alone.
    std::vector<Model> models(1);
    std::string buildError;
    EXPECT_FALSE(buildSceneModel(models, bytes, buildError));
    EXPECT_TRUE(models.empty());
    EXPECT_EQ(buildError, d.message);
  }
}

TEST(ArchiveWriterDamagedArchive, UnreadBytesAndUnusedCornersMayHoldAnything) {
  ArchiveLayout layout;
  // The changes below pile up in one archive, which must pass with all of them present.
  std::vector<uint8_t> bytes = writeArchive(testarchives::smallCharacter(), layout);
  bytes[0] = 0xFF;                                            // before the section table
  // This entry is also the end of section 49, so the bounds of that section go unchecked too.
  setSectionStart(bytes, 50, 0xFFFFFFFF);                     // a section nothing reads
  bytes[layout.sectionStarts[0] + 5] = 0xFF;                  // between K and the first record
  bytes[layout.boneRecords[1] + 7] = 0xFF;                    // the end of a bone record
  setU16(bytes, layout.meshParts[1].records[0] + 6, 0x8001);  // corner 3 of a triangle
  // The primitive count takes the first 2 bytes of a group header; the 2 bytes changed here have
  // no effect on the check.
  setU16(bytes, layout.meshParts[1].groupHeaders[0] + 2, 0xFFFF);
  bytes[layout.sectionStarts[2]] = 0xFF;       // before the bind angles
  bytes[layout.sectionStarts[95] + 3] = 0xFF;  // before the palette count
  std::string error;
  EXPECT_TRUE(checkExactCopy(bytes, error)) << error;
}

TEST(ArchiveWriterDamagedArchive, ChainsDeeperThan1024LevelsAreRefused) {
  for (const size_t depth : {size_t{1024}, size_t{1025}}) {
    ArchiveDescription d = testarchives::smallCharacter();
    d.bones.resize(1);
    // Bone i hangs off bone i - 1, so the last bone lies exactly depth levels below the root. A
    // depth of 1024 is the deepest chain accepted, and 1025 is the first refused.
    for (size_t i = 1; i <= depth; ++i) d.bones.push_back(bone(static_cast<int>(i - 1), 1));
    std::string error;
    const bool accepted = checkExactCopy(writeArchive(d), error);
    EXPECT_EQ(accepted, depth <= 1024) << depth;
    if (!accepted) {
      EXPECT_EQ(error, "section 0, bone 1025: it lies 1025 levels below the root, more than the 1024 allowed");
    }
  }
}

// Every truncation and every single-byte change of a good archive is either refused or builds
// a model whose every primitive names a vertex of its bone and an existing texture.
TEST(ArchiveWriterDamagedArchive, NoTruncationOrByteChangeGetsPastTheCheckUnsound) {
  const std::vector<uint8_t> good = writeArchive(testarchives::smallCharacter());
  std::string error;
  // Section 95 ends with the archive's last byte, so every length from 0 to 744 must be refused,
  // even when just one byte is gone.
  for (size_t size = 0; size < good.size(); ++size) {
    const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(size));
    EXPECT_FALSE(checkExactCopy(cut, error)) << size;
  }
  size_t accepted = 0;
  for (size_t at = 0; at < good.size(); ++at) {
    // Four values at each of 745 positions make 2980 archives. Some of them write the value that
    // is already there, which leaves the good archive unchanged and must pass.
    for (const uint8_t value : {uint8_t{0x00}, uint8_t{0x01}, uint8_t{0x80}, uint8_t{0xFF}}) {
      std::vector<uint8_t> bytes = good;
      bytes[at] = value;
      if (!checkExactCopy(bytes, error)) continue;
      ++accepted;
      std::vector<Model> models;
      // The build must not refuse what the check has let through, so the two have to stay in step.
      ASSERT_TRUE(buildSceneModel(models, bytes, error)) << error;
      for (const Bone& b : models[0].bones) {
        for (const Primitive& p : b.primitives) {
          // A triangle does not use corner 3, and that slot may hold any value, so testing it
          // would fail on sound models.
          const int corners = p.code == opaqueQuadCode ? 4 : 3;
          for (int k = 0; k < corners; ++k) {
            // The shift turns a byte offset into an index: 24 becomes 3, the last of the 4
            // vertices in a 32-byte table. A negative index would turn huge as size_t and fail
            // here as well.
            ASSERT_LT(static_cast<size_t>(p.vertexOffsets[k] >> 3), b.vertices.size()) << at;
          }
          if (p.code == texturedTriangleCode) {
            // Page 0x80 selects texture 2, for example, which needs a palette count of at least 3.
            ASSERT_LT(static_cast<size_t>(pageTexture(p.texturePage)), static_cast<size_t>(models[0].paletteCount));
          }
        }
      }
    }
  }
  // If the check refused everything, the assertions in the loop would never run and the sweep
  // would pass without testing a single model.
  EXPECT_GT(accepted, 0u);
}

}  // namespace
