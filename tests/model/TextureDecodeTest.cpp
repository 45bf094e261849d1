/*
 * Checks how a texture section of an archive turns into BGRA texels and then into OpenGL textures.
 * The helpers build a section byte by byte, and the tests pass it through the layout, size, row
 * expansion and whole image decoding in turn. The upload tests need the offscreen GL context made
 * current first, and they read the textures back to compare them with the decoder's own output.
 * GL's error flag and pixel store settings are shared by the tests in the process, so the upload
 * tests clear the flag before they start.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "model/Model.h"
#include "model/ModelArchive.h"
#include "model/SceneBuild.h"
#include "model/TestArchives.h"
#include "model/TextureDecode.h"
#include "render/TextureUpload.h"
#include "support/OffscreenGl.h"

namespace {

using Palette = std::array<uint16_t, 16>;

// A texture section: 18 unread bytes, P, the palettes, 8 unread bytes, W, H, the image.
std::vector<uint8_t> textureSection(const std::vector<Palette>& palettes, int unitsWide, int rows,
                                    const std::vector<uint8_t>& image) {
  // With one palette the count sits at byte 18, the palette at 20 to 51, the second filler at 52
  // to 59, W at 60, H at 62 and the image from 64. The filler is not zero, so a field read from
  // the wrong place does not pass for an empty one.
  std::vector<uint8_t> bytes(18, 0xAA);
  // Low byte first whatever the host's byte order: 0x1234 is stored as 0x34, 0x12.
  auto u16 = [&](int value) {
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
  };
  u16(static_cast<int>(palettes.size()));
  for (const Palette& palette : palettes) {
    for (const uint16_t entry : palette) u16(entry);
  }
  bytes.insert(bytes.end(), 8, 0xAA);
  u16(unitsWide);
  u16(rows);
  bytes.insert(bytes.end(), image.begin(), image.end());
  return bytes;
}

// The section points into the vector, so the vector must outlive it and must not be resized
// meanwhile; the tests keep theirs in a named variable.
ArchiveSection view(const std::vector<uint8_t>& bytes) { return {bytes.data(), static_cast<int32_t>(bytes.size())}; }

// The width is that of the whole texture, not of the image in it: in an 8 wide texture, texel (3,
// 1) starts at byte 4 * (1 * 8 + 3) = 44. The four bytes come back as blue, green, red, alpha.
std::array<uint8_t, 4> texelAt(const std::vector<uint8_t>& texels, int width, int x, int y) {
  const size_t at = 4 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
  return {texels[at], texels[at + 1], texels[at + 2], texels[at + 3]};
}

// expandRows takes its palette as raw section bytes, so the entries are split low byte first, as
// textureSection writes them.
std::vector<uint8_t> bytesOfPalette(const Palette& palette) {
  std::vector<uint8_t> bytes;
  for (const uint16_t entry : palette) {
    bytes.push_back(static_cast<uint8_t>(entry & 0xFF));
    bytes.push_back(static_cast<uint8_t>(entry >> 8));
  }
  return bytes;
}

// Red and blue hold n and green holds 15 - n, so each index has its own colour and can be told
// from a decoded texel. Entry 1 is 1 | 14 << 5 | 1 << 10 = 0x05C1.
Palette rampPalette() {
  Palette p{};
  for (uint16_t n = 0; n < 16; ++n) p[n] = static_cast<uint16_t>(n | (15 - n) << 5 | n << 10);
  return p;
}

// A power of two stays as it is and 257 goes up to 512; zero and negative counts give 1, never an
// empty texture.
TEST(ModelTexture, ExtentIsTheNextPowerOfTwoCountedFromOne) {
  const std::vector<std::array<int, 2>> cases = {{-5, 1},  {0, 1},     {1, 1},     {2, 2},     {3, 4},        {50, 64},
                                                 {64, 64}, {100, 128}, {256, 256}, {257, 512}, {32767, 32768}};
  for (const auto& [count, extent] : cases) EXPECT_EQ(textureExtent(count), extent) << count;
}

TEST(ModelTexture, SizeComesFromTheRoundedUpImage) {
  struct Case {
    int unitsWide, rows, width, height;
  };
  // A unit is four texels wide, so 50 units are 200 texels, rounded up to 256, and 3 units are 12,
  // rounded up to 16. The image is left empty because the size depends on W and H alone.
  for (const Case c : {Case{64, 256, 256, 256}, Case{50, 100, 256, 128}, Case{1, 1, 4, 1}, Case{3, 5, 16, 8}}) {
    const std::vector<uint8_t> section = textureSection({rampPalette()}, c.unitsWide, c.rows, {});
    int width = 0;
    int height = 0;
    textureSize(textureSectionLayout(view(section)), width, height);
    EXPECT_EQ(width, c.width) << c.unitsWide;
    EXPECT_EQ(height, c.height) << c.rows;
  }
}

// Five bits a channel, red lowest, are shifted up by three, so a full 31 becomes 248 and not 255.
// Index 0 keeps its colour bytes and loses only its alpha.
TEST(ModelTexture, PaletteEntriesBecomeBlueGreenRedWithIndexZeroTransparent) {
  Palette palette{};
  palette[0] = 0x001F;  // red, but index 0 is transparent whatever it holds
  palette[1] = 0x7FFF;
  palette[2] = 0x001F;
  palette[3] = 0x8000;  // bit 15 plays no part
  palette[4] = 0x03E0;
  palette[5] = 0x7C00;
  // The low nibble comes first, so these three bytes are the indices 0 to 5 in order.
  const std::vector<uint8_t> source = {0x10, 0x32, 0x54};
  std::vector<uint8_t> texels(4 * 6, 0x99);
  expandRows(texels.data(), texels.size(), source.data(), source.size(), 1, bytesOfPalette(palette).data());
  const std::vector<std::array<uint8_t, 4>> expected = {{0, 0, 248, 0}, {248, 248, 248, 255}, {0, 0, 248, 255},
                                                        {0, 0, 0, 255}, {0, 248, 0, 255},     {248, 0, 0, 255}};
  for (int n = 0; n < 6; ++n) EXPECT_EQ(texelAt(texels, 6, n, 0), expected[static_cast<size_t>(n)]) << "index " << n;
}

// Source rows follow each other without padding, while destination rows start a stride apart. Here
// a row fills 16 of the 32 bytes of its stride, and the second row starts at source byte 2.
TEST(ModelTexture, ExpandRowsReadsTheSourceContinuouslyAndStridesTheDestination) {
  const Palette palette = rampPalette();
  const std::vector<uint8_t> source = {0x21, 0x43, 0x65, 0x87};  // two rows of two bytes
  constexpr int stride = 4 * 8;
  std::vector<uint8_t> texels(stride * 2, 0x99);
  expandRows(texels.data(), stride, source.data(), 2, 2, bytesOfPalette(palette).data());
  // A channel is the five bit value times eight, so shifting red down by three gives back the
  // ramp's index.
  auto index = [&](int x, int y) { return texelAt(texels, 8, x, y)[2] >> 3; };  // red holds n
  EXPECT_EQ(index(0, 0), 1);                                                    // low nibble on the left
  EXPECT_EQ(index(1, 0), 2);
  EXPECT_EQ(index(3, 0), 4);
  EXPECT_EQ(index(0, 1), 5);
  EXPECT_EQ(index(3, 1), 8);
  EXPECT_EQ(texelAt(texels, 8, 4, 0), (std::array<uint8_t, 4>{0x99, 0x99, 0x99, 0x99}));  // past the row: untouched
}

TEST(ModelTexture, ImageFillsTheTopLeftAndTheRestIsTransparentBlack) {
  // W = 50, H = 100: 256 by 128 texels, the image 200 by 100.
  std::vector<uint8_t> image(2 * 50 * 100, 0xFF);
  const std::vector<uint8_t> section = textureSection({rampPalette(), rampPalette()}, 50, 100, image);
  int width = 0;
  int height = 0;
  // Palette 1 is the second of two, so the decoder has to step over both palettes to reach the
  // image.
  const std::vector<uint8_t> texels = decodeTextureImage(view(section), 1, width, height);
  ASSERT_EQ(width, 256);
  ASSERT_EQ(height, 128);
  ASSERT_EQ(texels.size(), 4u * 256 * 128);
  // Ramp entry 15 has red and blue 15 and green 0, and 15 * 8 = 120. The texels checked against it
  // are the image's first and last corners; those checked against clear lie just past its edges
  // and at the far ends.
  const std::array<uint8_t, 4> fifteen = {120, 0, 120, 255};
  const std::array<uint8_t, 4> clear = {0, 0, 0, 0};
  EXPECT_EQ(texelAt(texels, width, 0, 0), fifteen);
  EXPECT_EQ(texelAt(texels, width, 199, 99), fifteen);
  EXPECT_EQ(texelAt(texels, width, 200, 0), clear);
  EXPECT_EQ(texelAt(texels, width, 255, 50), clear);
  EXPECT_EQ(texelAt(texels, width, 0, 100), clear);
  EXPECT_EQ(texelAt(texels, width, 255, 127), clear);
}

// The three palettes take 96 bytes, which puts W at byte 124, so the size comes out right only if
// the count is used to find it.
TEST(ModelTexture, TheSectionGivesItsPaletteCountAndTextureSize) {
  const std::vector<uint8_t> section = textureSection({rampPalette(), {}, {}}, 1, 1, {0x21, 0x43});
  const TextureSectionLayout layout = textureSectionLayout(view(section));
  EXPECT_EQ(layout.paletteCount, 3);
  int width = 0;
  int height = 0;
  textureSize(layout, width, height);
  EXPECT_EQ(width, 4);
  EXPECT_EQ(height, 1);
}

TEST(ModelTexture, UploadMakesOneTexturePerPaletteFromTheSameImage) {
  offscreenGl();
  // glGetError hands back one flag a call, so it is called until none is left; an error from an
  // earlier test would otherwise be reported by the upload.
  while (glGetError() != GL_NO_ERROR) {
  }
  Palette blue{};
  Palette red{};
  for (uint16_t n = 0; n < 16; ++n) {
    blue[n] = static_cast<uint16_t>(n << 10);
    red[n] = n;
  }
  std::vector<uint8_t> image(2 * 3 * 5);
  // Multiplying by 37 and keeping the low byte varies the indices along the rows, so shifted or
  // swapped rows would show in the comparison.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 37);
  const std::vector<uint8_t> section = textureSection({blue, red, rampPalette()}, 3, 5, image);
  // The vector starts with an entry of its own to show that the upload replaces the contents:
  // three names are expected, not four.
  std::vector<uint32_t> textures = {7};
  int width = 0;
  int height = 0;
  textureSize(textureSectionLayout(view(section)), width, height);
  EXPECT_EQ(uploadTextures(textures, view(section)), "");
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  ASSERT_EQ(textures.size(), 3u);
  EXPECT_NE(textures[0], 0u);
  EXPECT_NE(textures[0], textures[1]);
  EXPECT_NE(textures[1], textures[2]);
  ASSERT_EQ(width, 16);
  ASSERT_EQ(height, 8);
  GLint rowLength = 0;
  GLint alignment = 0;
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  EXPECT_EQ(rowLength, width);  // left as the upload set them
  EXPECT_EQ(alignment, 1);
  // Reading back uses the pack settings, which are separate from the unpack ones; these make the
  // rows tight, like the decoder's.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    glBindTexture(GL_TEXTURE_2D, textures[static_cast<size_t>(i)]);
    GLint internalFormat = 0;
    GLint minFilter = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(internalFormat, GL_RGBA8);
    EXPECT_EQ(minFilter, GL_LINEAR);
    std::vector<uint8_t> uploaded(4u * 16 * 8);
    // GL_BGRA matches the byte order of the decoded texels, so the two buffers can be compared
    // directly. The three palettes colour the image differently, so a texture made with the wrong
    // palette fails here.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, uploaded.data());
    int w = 0;
    int h = 0;
    EXPECT_EQ(uploaded, decodeTextureImage(view(section), i, w, h));
  }
  // These are GL's defaults, put back because the upload leaves its own values in the shared
  // context.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// The GL error flag is read once after the uploads: a pending error is handed back to the
// caller, which keeps the model and its textures.
TEST(ModelTexture, AnErrorAfterTheUploadsIsHandedBackWithTheTexturesKept) {
  offscreenGl();
  while (glGetError() != GL_NO_ERROR) {
  }
  // No capability has this value, so GL records GL_INVALID_ENUM, 0x0500, which stays pending until
  // glGetError reads it.
  glEnable(0xFFFF);
  std::vector<Model> models;
  std::string error;
  const std::vector<uint8_t> bytes = writeArchive(testarchives::smallCharacter());
  ASSERT_TRUE(buildSceneModel(models, bytes, error));
  const ArchiveSection section = ModelArchive{bytes.data()}.section(textureSectionIndex);
  std::vector<uint32_t> textures;
  error = uploadTextures(textures, section);
  // A result of 0 from rfind with start 0 means the message begins with this text; the rest of it
  // is left open.
  EXPECT_EQ(error.rfind("texture upload: OpenGL error 0x0500 after ", 0), 0u) << error;
  ASSERT_EQ(textures.size(), static_cast<size_t>(models[0].paletteCount));
  EXPECT_NE(textures[0], 0u);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // The first upload used up the flag, so the same section now uploads without an error.
  EXPECT_EQ(uploadTextures(textures, section), "");
}

}  // namespace
