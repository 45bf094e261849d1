/*
 * Writes small pose files and checks what libraryFilePose makes of them: whether the file could be
 * read, whether some line posed a bone, and one orientation for each bone of the model. The model
 * is passed in to supply the orientations of bones without a usable line and must come out
 * unchanged.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "actions/PoseLibrary.h"

namespace {

struct LibraryFileCase {
  const char* name;
  const char* text;  // null: no file
  bool read;
  bool posesABone;
};

// Runs the one test below for each row of the table at the end.
class LibraryFile : public ShellTest, public testing::WithParamInterface<LibraryFileCase> {};

// What a library file gives the model, which it leaves as it was: the hip's line where one
// applies, the model's own orientation elsewhere.
TEST_P(LibraryFile, GivesThePoseOfItsUsableLinesAndLeavesTheModel) {
  const LibraryFileCase& c = GetParam();
  const std::string path = testing::TempDir() + "/library-" + c.name + ".txt";
  // The temporary directory outlives a run, so an old file could otherwise stand in for the
  // missing one.
  std::remove(path.c_str());
  if (c.text != nullptr) std::ofstream(path) << c.text;
  model().position = {1.0, 2.0, 3.0};
  std::vector<Quaternion> before;
  for (const Bone& bone : model().bones) before.push_back(bone.orientation);

  const LibraryFilePose pose = libraryFilePose(model(), path);
  EXPECT_EQ(pose.read, c.read);
  EXPECT_EQ(pose.posesABone, c.posesABone);
  EXPECT_EQ(usable(pose), c.read && c.posesABone);
  ASSERT_EQ(pose.orientations.size(), before.size());
  for (size_t b = 0; b < before.size(); ++b) {
    EXPECT_EQ(model().bones[b].orientation.x, before[b].x) << b;
    EXPECT_EQ(model().bones[b].orientation.w, before[b].w) << b;
    // Bone 1 is the hip, the one bone the usable files pose; its new value is checked after the
    // loop.
    if (b == 1 && c.posesABone) continue;
    EXPECT_EQ(pose.orientations[b].x, before[b].x) << b;
    EXPECT_EQ(pose.orientations[b].w, before[b].w) << b;
  }
  if (c.posesABone) {
    EXPECT_NEAR(pose.orientations[1].y, 0.6, 1e-12);
  }
  EXPECT_EQ(model().position.z, 3.0);
}

// The second row shows that unreadable lines are skipped and that names match whatever their case.
// A quaternion of four zeros has no direction to normalize and poses nothing. An empty file counts
// as read, a missing one does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryFile,
    testing::Values(LibraryFileCase{"aPose", "0 0.6 0 0.8 hip\n", true, true},
                    LibraryFileCase{"amongGarbage", "\x01\x7f garbage\n0 0.6 0 0.8 HIP\n1 2 three\n", true, true},
                    LibraryFileCase{"empty", "", true, false},
                    LibraryFileCase{"garbage", "\x01\x7f not a pose\n", true, false},
                    LibraryFileCase{"strangers", "0 0 0 1 tail\n0 0.6 0 0.8 wing\n", true, false},
                    LibraryFileCase{"zeroTurn", "0 0 0 0 hip\n", true, false},
                    LibraryFileCase{"missing", nullptr, false, false}),
    [](const testing::TestParamInfo<LibraryFileCase>& test) { return std::string(test.param.name); });

using LibraryFileOfTheModelsPose = ShellTest;

// A line that gives a bone the orientation it has already poses it all the same.
TEST_F(LibraryFileOfTheModelsPose, IsUsable) {
  const std::string path = testing::TempDir() + "/library-same.txt";
  // Makes sure the file's line repeats the root's present orientation; comparing poses before and
  // after could then not reveal that a line applied.
  ASSERT_EQ(model().bone(0).orientation.w, 1.0);
  std::ofstream(path) << "0 0 0 1 root\n";
  EXPECT_TRUE(usable(libraryFilePose(model(), path)));
}

}  // namespace
