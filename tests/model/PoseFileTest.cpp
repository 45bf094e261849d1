/*
 * Pins down the pose text format from both sides: models are written to temporary files and the
 * text compared byte for byte, and hand-made or saved text is fed to readPose. PoseModel supplies
 * five bones whose turns all differ and none of which is the identity, so a line wrongly applied
 * or skipped shows in the values. Where a line must have no effect, the expected values come from
 * before the read or from a second, unread PoseModel. Bone lines, the placement line and the rest
 * lines share one shape, four numbers and then a name, and the later tests show how they live
 * together in one text.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "model/Model.h"

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed tmpfile or fopen never
// reaches fclose. Closing a tmpfile stream also deletes the file.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The rewind is what makes reading after writing on the same stream legal, and it flushes what is
// still buffered. Reading runs to the end of the file, so the position is left there and a later
// write appends; the rest line test relies on this.
std::string contentsOf(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char chunk[256];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  return text;
}

// A model of five named bones, each a little turned, built without an archive.
struct PoseModel {
  Model model;

  PoseModel() {
    model.bones.resize(5);
    const char* names[] = {"root", "hip", "torso", "head", "hair"};
    for (int i = 0; i < 5; ++i) {
      Bone& b = model.bone(i);
      b.name = names[i];
      // Turns of 0.1 to 0.5 radians about y, so x and z are zero and only y and w carry
      // information. For hip the angle is 0.2, which gives y = sin 0.1, about 0.0998, and w = cos
      // 0.1, about 0.995.
      b.orientation = Quaternion::axisAngle(Vector3(0, 1, 0), 0.1 * (i + 1));
    }
  }
  Quaternion orientation(int i) const { return model.bone(i).orientation; }
  // Drops the result of readPose, which tells whether a placement was read and says nothing about
  // bone lines.
  void read(const std::string& text) { model.readPose(text); }
};

// Compares without tolerance, so it suits values that are stored as read. Zero and minus zero
// count as equal here, so the sign of a zero is not checked.
void expectExactly(const Quaternion& q, double x, double y, double z, double w) {
  EXPECT_EQ(q.x, x);
  EXPECT_EQ(q.y, y);
  EXPECT_EQ(q.z, z);
  EXPECT_EQ(q.w, w);
}

TEST(ModelPoseFile, LinesAreFourFixedNumbersAndTheName) {
  Model model;
  model.bones.resize(3);
  model.bone(0).name = "root";
  model.bone(1).name = "hip";
  // 1e-7 is less than half a unit of the sixth decimal and is written as 0.000000; -0.0000006 is
  // more than half and becomes -0.000001.
  model.bone(1).orientation = Quaternion(-0.5, 0.25, 1e-7, -0.0000006);
  model.bone(2).orientation = Quaternion(0.1234566, 2, -3, 123456.5);  // no name
  File file(std::tmpfile());
  EXPECT_TRUE(model.writePose(file.get()));
  EXPECT_EQ(contentsOf(file.get()),
            "0.000000 0.000000 0.000000 1.000000 root\n"
            "-0.500000 0.250000 0.000000 -0.000001 hip\n"
            "0.123457 2.000000 -3.000000 123456.500000 \n");
}

TEST(ModelPoseFile, SavedPoseReadsBackToSixDecimals) {
  PoseModel saved;
  File file(std::tmpfile());
  ASSERT_TRUE(saved.model.writePose(file.get()));
  PoseModel loaded;
  // Both models start with the same turns, so without this reset the comparison would pass even if
  // nothing were read.
  for (Bone& b : loaded.model.bones) b.orientation = identity;
  loaded.model.readPose(contentsOf(file.get()));
  for (int i = 0; i < 5; ++i) {
    // Rounding to six decimals moves a value by at most half a unit of the last place, which is
    // 5e-7.
    EXPECT_NEAR(loaded.orientation(i).y, saved.orientation(i).y, 5e-7) << i;
    EXPECT_NEAR(loaded.orientation(i).w, saved.orientation(i).w, 5e-7) << i;
  }
}

TEST(ModelPoseFile, LinesMatchBonesByNameInAnyOrderAndCase) {
  PoseModel p;
  const Quaternion untouched = p.orientation(0);
  // Mixes leading blanks, tabs, upper and lower case and words after the name, none of which
  // matter. Hip occurs twice, and its last w of -1 is not turned into 1, although both stand for
  // the same rotation. Root has no line and keeps its turn.
  p.read("1 0 0 0 HIP\n  0\t0 1   0 Head trailing words\n0 0 0 -1 hip\n0.5 0.5 0.5 0.5 tOrSo\n");
  expectExactly(p.orientation(0), untouched.x, untouched.y, untouched.z, untouched.w);
  expectExactly(p.orientation(1), 0, 0, 0, -1);  // the later line wins, stored as read
  expectExactly(p.orientation(2), 0.5, 0.5, 0.5, 0.5);
  expectExactly(p.orientation(3), 0, 0, 1, 0);
}

TEST(ModelPoseFile, FirstBoneWithTheNameWins) {
  PoseModel p;
  // Bones 1 and 4 now have names that differ only in case, so both would match; the one with the
  // lower index takes the line.
  p.model.bone(4).name = "HIP";
  const Quaternion before = p.orientation(4);
  p.read("0 1 0 0 hip\n");
  expectExactly(p.orientation(1), 0, 1, 0, 0);
  expectExactly(p.orientation(4), before.x, before.y, before.z, before.w);
}

TEST(ModelPoseFile, NumbersInEveryFormACScanAccepts) {
  PoseModel p;
  // 0x1p0 is hexadecimal notation for 1, and 1e-400 is too small for a double and becomes 0. Each
  // line has unit norm, for hip 4 * 0.25 = 1, so no scaling disturbs the exact comparison.
  p.read("+.5 -0.5 5e-1 0.5 hip\n0x1p0 -0 0. 0E0 head\n1e-400 0 0 1 torso\n");
  expectExactly(p.orientation(1), 0.5, -0.5, 0.5, 0.5);
  expectExactly(p.orientation(3), 1, -0.0, 0, 0);
  expectExactly(p.orientation(2), 0, 0, 0, 1);  // underflow to zero is still a number
}

TEST(ModelPoseFile, UnusableLinesChangeNothing) {
  const std::vector<std::string> lines = {
      "0 0 0 1\n",              // four numbers and no name
      "0 0 0 1 \n",             // what a bone without a name writes
      "0 0 0 1 nobody\n",       // no such bone
      "\n",                     // empty
      "some words hip here\n",  // not numbers
      "0 0 1 hip\n",            // too few numbers
      "inf 0 0 1 hip\n",        // not finite
      "0 nan 0 1 hip\n",
      "0 0 -infinity 1 hip\n",
      "0 0 0 1e999 hip\n",         // overflows
      "0,5 0 0 1 hip\n",           // a comma is no decimal separator
      "0 0 0 0 hip\n",             // no rotation at all
      "-0 0x0p0 0e5 -0. hip\n",    // zero in other forms
      "1e-400 0 -1e-999 0 hip\n",  // zero by underflow
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    // A fresh model for each line, so that the effect of one line cannot be hidden or caused by
    // another.
    PoseModel p;
    const PoseModel reference;
    p.read(line);
    // All five bones are compared, not just hip, so that values landing on the wrong bone fail
    // too.
    for (int i = 0; i < 5; ++i) {
      const Quaternion q = reference.orientation(i);
      expectExactly(p.orientation(i), q.x, q.y, q.z, q.w);
    }
  }
}

TEST(ModelPoseFile, QuaternionsNotOfUnitNormAreScaledToItAndSixDecimalRoundingIsKeptAsRead) {
  struct Case {
    const char* line;
    Quaternion read;
  };
  const double half = std::sqrt(0.5);
  // The numbers 3 and -4 have norm 5 and become 0.6 and -0.8. Squaring 1e300 overflows and
  // squaring 4e-320 gives zero, so neither norm can be had from a plain sum of squares. The pair
  // 0.707107 has a squared norm of about 1.0000006, and the last case one of 0.75 + 0.250002 =
  // 1.000002; both count as rounding and stay as they are.
  const Case cases[] = {
      {"0 0 0 2 hip\n", {0, 0, 0, 1}},
      {"0 0 3 -4 hip\n", {0, 0, 0.6, -0.8}},
      {"1e300 0 0 1e300 hip\n", {half, 0, 0, half}},                              // its squared norm overflows
      {"4e-320 0 0 0 hip\n", {1, 0, 0, 0}},                                       // subnormal
      {"0.000000 0.707107 0.000000 0.707107 hip\n", {0, 0.707107, 0, 0.707107}},  // as saved: kept
      {"0.5 0.5 0.5 0.500002 hip\n", {0.5, 0.5, 0.5, 0.500002}},                  // 2e-6 off: kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PoseModel p;
    p.read(c.line);
    const Quaternion q = p.orientation(1);
    // Wide enough for the rounding of a division, yet far below the change of about 2e-7 that
    // scaling the saved 0.707107 pair would cause.
    EXPECT_NEAR(q.x, c.read.x, 1e-15);
    EXPECT_NEAR(q.y, c.read.y, 1e-15);
    EXPECT_NEAR(q.z, c.read.z, 1e-15);
    EXPECT_NEAR(q.w, c.read.w, 1e-15);
  }
}

TEST(ModelPoseFile, CarriageReturnLineEndsReadTheSame) {
  PoseModel p;
  // The carriage return has to count as white space after the name; as part of the name it would
  // give "hip\r", which matches no bone.
  p.read("1 0 0 0 hip\r\n0 0 1 0 head\r\n");
  expectExactly(p.orientation(1), 1, 0, 0, 0);
  expectExactly(p.orientation(3), 0, 0, 1, 0);
}

TEST(ModelPoseFile, NameTokensOfMoreThan127CharactersMatchNothing) {
  PoseModel p;
  p.model.bone(2).name = std::string(127, 'n');
  p.model.bone(4).name = std::string(128, 'm');
  // The 127 letters still match, whatever their case. The 128 letters equal the name of bone 4
  // exactly and yet find nothing, and 900 letters are not shortened to a match either. Even the
  // longest line stays below 1023 characters, so only the limit on the name is at work.
  p.read("0 1 0 0 " + std::string(127, 'N') + "\n0 1 0 0 " + std::string(128, 'm') + "\n0 1 0 0 " +
         std::string(900, 'm') + "\n");
  expectExactly(p.orientation(2), 0, 1, 0, 0);
  // The y of bone 4 starts at sin 0.25, about 0.247, and would be 1 if either long line had been
  // applied.
  EXPECT_NE(p.orientation(4).y, 1.0);
}

TEST(ModelPoseFile, LongLinesAreReadInPiecesOfAtMost1023Characters) {
  PoseModel p;
  // The first piece is 1023 characters of padding; the rest of the line is a pose line of its own.
  const std::string padded = std::string(1023, ' ') + "0 0 1 0 head\n";
  // A line whose first piece parses, with the name cut at the piece boundary.
  const std::string cut = "1 0 0 0 " + std::string(1015, 'x') + "hip\n";
  // In the second line the numbers take 8 characters and the x's 1015, together 1023, so "hip"
  // falls into the next piece. The first piece then names no bone, and the second has a name but
  // no numbers, so hip must keep its turn.
  p.read(padded + cut);
  expectExactly(p.orientation(3), 0, 0, 1, 0);
  const PoseModel reference;
  expectExactly(p.orientation(1), reference.orientation(1).x, reference.orientation(1).y, reference.orientation(1).z,
                reference.orientation(1).w);
}

// Sets LC_ALL to the first installed locale that writes decimals with a comma; restores "C".
struct CommaLocale {
  bool active = false;
  CommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8", "de_DE"}) {
      // A locale that can be set may still use a point, so the separator is looked up after the
      // switch. One that fails this test stays set until the next name or the fallback to "C"
      // replaces it.
      if (std::setlocale(LC_ALL, name) != nullptr && std::localeconv()->decimal_point[0] == ',') {
        active = true;
        return;
      }
    }
    std::setlocale(LC_ALL, "C");
  }
  // The locale belongs to the whole process, so it must be put back for the tests that follow,
  // also when an assertion or the skip leaves the test early.
  ~CommaLocale() { std::setlocale(LC_ALL, "C"); }
};

TEST(ModelPoseFile, DecimalPointIsAlwaysAPointWhateverTheLocale) {
  // The printf and strtod families take their decimal separator from the current locale. Used
  // plainly, they would write 0,500000 here and stop reading 0.6 at the point.
  const CommaLocale locale;
  if (!locale.active) GTEST_SKIP() << "no locale with a decimal comma is installed";
  PoseModel p;
  p.model.bone(1).orientation = Quaternion(0.5, -0.25, 0, 1);
  File file(std::tmpfile());
  ASSERT_TRUE(p.model.bone(1).writePoseLine(file.get()));
  EXPECT_EQ(contentsOf(file.get()), "0.500000 -0.250000 0.000000 1.000000 hip\n");
  p.read("0.6 0 0 0.8 hip\n");
  expectExactly(p.orientation(1), 0.6, 0, 0, 0.8);
}

TEST(ModelPoseFile, WriteErrorsAreReported) {
  PoseModel p;
  File writable(std::tmpfile());
  // Writing to a stream opened for reading fails at once, which gives an error without needing a
  // full disk.
  File readOnly(std::fopen("/dev/null", "r"));
  ASSERT_TRUE(readOnly);
  EXPECT_FALSE(p.model.bone(0).writePoseLine(readOnly.get()));
  EXPECT_FALSE(p.model.writePose(readOnly.get()));
  // The same model written to a good stream succeeds, so the failures above come from the stream
  // and not from the bones.
  EXPECT_TRUE(p.model.writePose(writable.get()));
}

}  // namespace

TEST(ModelPoseFile, PlacementIsALineOnlyAwayFromTheStartAndReadsBack) {
  PoseModel atStart;
  File still(std::tmpfile());
  ASSERT_TRUE(atStart.model.writePose(still.get()));
  const std::string boneLines = contentsOf(still.get());
  EXPECT_EQ(boneLines.find("@position"), std::string::npos);

  PoseModel moved;
  // The first two values are exact in binary and the third is one unit of the sixth decimal, so
  // all three survive the text unchanged and can be compared exactly below.
  moved.model.position = {12.5, -125.25, -0.000001};
  File file(std::tmpfile());
  ASSERT_TRUE(moved.model.writePose(file.get()));
  // The placement comes after the bone lines and begins with an identity turn, which gives it the
  // shape of a pose line.
  EXPECT_EQ(contentsOf(file.get()),
            boneLines + "0.000000 0.000000 0.000000 1.000000 @position 12.500000 -125.250000 -0.000001\n");

  PoseModel loaded;
  // Starts away from both the origin and the saved place, so the values checked below can only
  // come from the text.
  loaded.model.position = {1, 2, 3};
  EXPECT_TRUE(loaded.model.readPose(contentsOf(file.get())));
  EXPECT_EQ(loaded.model.position.x, 12.5);
  EXPECT_EQ(loaded.model.position.y, -125.25);
  EXPECT_EQ(loaded.model.position.z, -0.000001);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(loaded.orientation(i).w, moved.orientation(i).w, 5e-7) << i;
}

TEST(ModelPoseFile, WithoutAUsablePlacementTheModelStaysWhereItIs) {
  const std::vector<std::string> texts = {
      "0 1 0 0 hip\n",                // no placement line
      "0 0 0 1 @position 1 2\n",      // too few numbers
      "0 0 0 1 @position 1 nan 3\n",  // not finite
      "0 0 0 1 @positions 1 2 3\n",   // another name
      "0 0 0 0 @position 1 2 3\n",    // an unusable turn makes the line unusable
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    PoseModel p;
    p.model.position = {4, 5, 6};
    EXPECT_FALSE(p.model.readPose(text));
    // The second text holds two good numbers before it ends, so x and y are checked as well: a
    // placement is taken whole or not at all.
    EXPECT_EQ(p.model.position.x, 4);
    EXPECT_EQ(p.model.position.y, 5);
    EXPECT_EQ(p.model.position.z, 6);
  }
}

TEST(ModelPoseFile, RestLinesFollowTheBoneLinesAndReadBackAsRestsAlone) {
  PoseModel saved;
  // Only the rest of hip is changed. The other bones have turned orientations but untouched rests,
  // so the identity lines expected below show that rest lines are not taken from the current pose.
  saved.model.bone(1).restOrientation = Quaternion(0.5, -0.5, 0.5, 0.5);
  File file(std::tmpfile());
  ASSERT_TRUE(saved.model.writePose(file.get()));
  const std::string boneLines = contentsOf(file.get());
  // Continues behind the bone lines, because contentsOf has left the stream at its end.
  ASSERT_TRUE(saved.model.writeRestLines(file.get()));
  const std::string text = contentsOf(file.get());
  EXPECT_EQ(text.substr(boneLines.size()),
            "0.000000 0.000000 0.000000 1.000000 @rest root\n"
            "0.500000 -0.500000 0.500000 0.500000 @rest hip\n"
            "0.000000 0.000000 0.000000 1.000000 @rest torso\n"
            "0.000000 0.000000 0.000000 1.000000 @rest head\n"
            "0.000000 0.000000 0.000000 1.000000 @rest hair\n");

  // A reader without a rest to fill reads the pose lines exactly as from the bone lines alone.
  PoseModel plain;
  PoseModel withRest;
  plain.read(boneLines);
  PoseFileRest rest;
  withRest.model.readPose(text, &rest);
  ASSERT_EQ(rest.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    const Quaternion q = plain.orientation(i);
    // The text with rest lines must give the same pose as the bone lines alone, so a rest never
    // spills into an orientation.
    expectExactly(withRest.orientation(i), q.x, q.y, q.z, q.w);
    ASSERT_TRUE(rest[static_cast<size_t>(i)]) << i;
  }
  expectExactly(*rest[1], 0.5, -0.5, 0.5, 0.5);
}

TEST(ModelPoseFile, UnusableRestLinesGiveNoRest) {
  const std::vector<std::string> lines = {
      "0 0 0 0 @rest hip\n",                            // no rotation at all
      "nan 0 0 1 @rest hip\n",                          // not finite
      "0 0 inf 1 @rest hip\n",                          //
      "0 0 0 1e999 @rest hip\n",                        // overflows
      "0 0 0 1 @rest nobody\n",                         // no such bone
      "0 0 0 1 @rest\n",                                // no bone named
      "0 0 1 @rest hip\n",                              // too few numbers
      "0 0 0 1 @rests hip\n",                           // another name
      "0 0 0 1 @rest " + std::string(128, 'h') + "\n",  // a name no bone can have
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    PoseModel p;
    const PoseModel reference;
    PoseFileRest rest;
    p.model.readPose(line, &rest);
    // The list has one entry for each bone even if no line was usable; an entry without a value
    // means that no rest was given.
    ASSERT_EQ(rest.size(), 5u);
    for (int i = 0; i < 5; ++i) {
      EXPECT_FALSE(rest[static_cast<size_t>(i)]) << i;
      const Quaternion q = reference.orientation(i);
      expectExactly(p.orientation(i), q.x, q.y, q.z, q.w);
    }
  }
  // Others are scaled to unit norm, as pose lines are.
  PoseModel p;
  PoseFileRest rest;
  // The norm is 5, so z becomes 0.6 and w -0.8, and the name is matched without regard to case.
  p.model.readPose("0 0 3 -4 @rest HIP\n", &rest);
  ASSERT_TRUE(rest[1]);
  EXPECT_TRUE(std::fabs(rest[1]->z - 0.6) < 1e-15 && std::fabs(rest[1]->w + 0.8) < 1e-15);
}

TEST(ModelPoseFile, ARestLinesRoleMatchesABoneOfAnotherName) {
  // Behind @rest stand the bone's name in the text and then its role. The rest lines follow the
  // pose lines they explain, so rig:spine can be matched to a bone only once the later line has
  // been seen.
  const std::string text =
      "0 1 0 0 rig:spine\n1 0 0 0 rig:head\n0 0 0 1 head\n"
      "0 0 1 0 @rest RIG:SPINE spine\n0 0 0 1 @rest rig:head crown\n";
  PoseModel p;
  // Torso has no line under its own name and is reached through its role. Head is reached both
  // ways, by role through rig:head and directly by name.
  p.model.bone(2).role = "spine";
  p.model.bone(3).role = "crown";
  const PoseModel reference;
  PoseFileRest rest;
  p.model.readPose(text, &rest);
  expectExactly(p.orientation(2), 0, 1, 0, 0);
  ASSERT_TRUE(rest[2]);
  expectExactly(*rest[2], 0, 0, 1, 0);
  expectExactly(p.orientation(3), 0, 0, 0, 1);  // a line naming the bone itself wins
  ASSERT_TRUE(rest[3]);

  // A reader of bone lines alone matches names only.
  PoseModel plain;
  plain.model.bone(2).role = "spine";
  // No rest list is passed here, so roles play no part and torso keeps its starting turn.
  plain.read(text);
  const Quaternion q = reference.orientation(2);
  expectExactly(plain.orientation(2), q.x, q.y, q.z, q.w);
}
