/*
 * Saves and loads poses through the dialogs, by pressing F2 and F3 or by calling the actions
 * directly, and checks what is left on disk, in the model and on the screen. Each test runs in a
 * temporary directory made the working directory, so relative names such as Ilvan.txt land there.
 * A test usually poses the model, takes a snapshot of the orientations, runs the action and
 * compares the snapshot with the result. The boxes shown are compared as one ordered list of
 * caption, text and answer, so an extra or missing box fails too. Loops over cases within a test
 * must empty the directory and the box list themselves.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/InputControls.h"
#include "actions/PoseDialogs.h"
#include "actions/PoseEdits.h"
#include "state/InteractionState.h"
#include "state/ProgramFiles.h"
#include "posing/PoseHistory.h"
#include "platform/Window.h"
#include "support/TestSession.h"
#include "support/FileSizeLimit.h"

namespace fs = std::filesystem;

namespace {

// Runs each test in a fresh directory of its own, the working directory of the pose file.
class PoseDialogsTest : public ShellTest {
 protected:
  // The base fixture goes first. mkdtemp writes the chosen name over the X characters in place, so
  // it needs the string's own writable buffer, and the working directory moves only once the new
  // directory exists.
  void SetUp() override {
    ShellTest::SetUp();
    std::string pattern = (fs::temp_directory_path() / "glilvan-pose-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory = pattern;
    previous = fs::current_path();
    fs::current_path(directory);
  }
  // Undoes SetUp backwards: the file settings a test changed go back to their defaults, and the
  // process leaves the directory before it is removed. The working directory belongs to the whole
  // process, so without the restore later tests would start in a deleted directory.
  void TearDown() override {
    session().files = ProgramFiles{};
    fs::current_path(previous);
    fs::remove_all(directory);
    ShellTest::TearDown();
  }

  // Sets every bone of the model to a distinct orientation with many significant digits.
  void poseModel(double seed) {
    for (int i = 0; i < model().boneCount(); ++i) {
      // Bone 0 gets (0, 0.25, 1/3, 1) from every seed. Its length is 1.083333, so it normalizes to
      // (0, 0.230769, 0.307692, 0.923077), the first line the save test expects. Only the other
      // bones tell two seeds apart.
      Quaternion q(seed * i, 0.25 - seed * i, 1.0 / (i + 3.0), 1.0);
      q.normalize();
      model().bone(i).orientation = q;
    }
  }

  // Returns copies, so a snapshot taken before a load stays as it was when the load writes to the
  // bones.
  std::vector<Quaternion> orientations() {
    std::vector<Quaternion> result;
    for (const Bone& bone : model().bones) result.push_back(bone.orientation);
    return result;
  }

  // The names in the test's directory, sorted.
  std::vector<std::string> directoryEntries() {
    std::vector<std::string> names;
    // Entries of every kind are listed, hidden ones included, so a temporary file left by a save
    // shows up in the comparison. The iterator's order is unspecified, hence the sort.
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path directory;
  fs::path previous;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readWhole(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Truncates what was there. The stream closes on return, so the text is in the file before the
// next step looks at it.
void writeWhole(const fs::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
}

// The size is asserted first so that the loop cannot index past the shorter list. A failed ASSERT
// leaves only this helper; the calling test goes on.
void expectBoxes(const std::vector<AnsweredBox>& actual, const std::vector<AnsweredBox>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].caption, expected[i].caption) << "box " << i;
    EXPECT_EQ(actual[i].text, expected[i].text) << "box " << i;
    EXPECT_EQ(actual[i].answer, expected[i].answer) << "box " << i;
  }
}

TEST_F(PoseDialogsTest, CancelWritesAndReadsNothing) {
  answerBoxes(false);
  handleKeyDown(session(), platform::keyF2);
  EXPECT_TRUE(directoryEntries().empty());
  // A w of -1 is the same rotation as 1 but a different number, so a load that went ahead would
  // show in the comparison below even though the bone would look the same.
  writeWhole("Ilvan.txt", "0 0 0 -1 root\n");
  const Quaternion before = model().bone(0).orientation;
  handleKeyDown(session(), platform::keyF3);
  EXPECT_EQ(model().bone(0).orientation.w, before.w);
  expectBoxes(boxes(), {{"GLIlvan", "Save to Ilvan.txt?", "cancel"}, {"GLIlvan", "Load from Ilvan.txt?", "cancel"}});
}

TEST_F(PoseDialogsTest, SavedPoseLoadsBackToSixDecimals) {
  poseModel(0.0123456789);
  const std::vector<Quaternion> saved = orientations();
  handleKeyDown(session(), platform::keyF2);
  // Only the pose file remains: the temporary file was renamed over it.
  EXPECT_EQ(directoryEntries(), std::vector<std::string>{"Ilvan.txt"});
  const std::string text = readWhole("Ilvan.txt");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), fixtureBoneCount);
  EXPECT_EQ(text.substr(0, text.find('\n')), "0.000000 0.230769 0.307692 0.923077 root");

  // Another pose goes in between, so that the loaded values must come from the file and not from
  // what the model still held.
  poseModel(0.5);
  handleKeyDown(session(), platform::keyF3);
  const std::vector<Quaternion> loaded = orientations();
  for (size_t i = 0; i < saved.size(); ++i) {
    // Six decimals round by at most half of the last digit, 0.0000005, which is the tolerance
    // here.
    EXPECT_NEAR(loaded[i].x, saved[i].x, 5e-7) << i;
    EXPECT_NEAR(loaded[i].y, saved[i].y, 5e-7) << i;
    EXPECT_NEAR(loaded[i].z, saved[i].z, 5e-7) << i;
    EXPECT_NEAR(loaded[i].w, saved[i].w, 5e-7) << i;
  }
  expectBoxes(boxes(), {{"GLIlvan", "Save to Ilvan.txt?", "ok"}, {"GLIlvan", "Load from Ilvan.txt?", "ok"}});
}

TEST_F(PoseDialogsTest, ANamedPoseFileIsUsedAndAskedForByItsBaseName) {
  fs::create_directories("poses");
  session().files.posePath = "poses/hero.txt";
  poseModel(0.125);
  handleKeyDown(session(), platform::keyF2);
  // The listing covers the top level only, so "poses" alone means that no Ilvan.txt was written
  // beside it.
  EXPECT_EQ(directoryEntries(), std::vector<std::string>{"poses"});
  ASSERT_TRUE(fs::is_regular_file("poses/hero.txt"));
  // The save left a positive w for the root, so reading -1 after F3 proves that this replaced text
  // was loaded. The boxes name hero.txt without its directory.
  writeWhole("poses/hero.txt", "0 0 0 -1 root\n");
  handleKeyDown(session(), platform::keyF3);
  EXPECT_EQ(model().bone(0).orientation.w, -1.0);
  expectBoxes(boxes(), {{"GLIlvan", "Save to hero.txt?", "ok"}, {"GLIlvan", "Load from hero.txt?", "ok"}});
}

TEST_F(PoseDialogsTest, SaveReplacesALongerOldFileWhole) {
  // The old text is far longer than a saved pose. Writing over it without truncation would leave a
  // tail of x characters.
  writeWhole("Ilvan.txt", std::string(20000, 'x'));
  handleKeyDown(session(), platform::keyF2);
  const std::string text = readWhole("Ilvan.txt");
  EXPECT_EQ(text.find('x'), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), fixtureBoneCount);
}

TEST_F(PoseDialogsTest, SavedFileGetsTheUsualPermissions) {
  handleKeyDown(session(), platform::keyF2);
  // A file made by fopen gets the default mode less the umask, so the comparison holds under
  // whatever umask the tests run.
  std::FILE* reference = std::fopen("reference", "w");
  ASSERT_NE(reference, nullptr);
  std::fclose(reference);
  EXPECT_EQ(fs::status("Ilvan.txt").permissions(), fs::status("reference").permissions());
  // The second save must keep the narrower mode of the file it replaces, although the file is
  // written anew and renamed into place.
  fs::permissions("Ilvan.txt", fs::perms::owner_read | fs::perms::owner_write);
  handleKeyDown(session(), platform::keyF2);
  EXPECT_EQ(fs::status("Ilvan.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// A missing file is no error: the question is asked and answered, and no second box follows.
TEST_F(PoseDialogsTest, LoadWithoutAFileChangesNothingAndSaysNothing) {
  poseModel(0.25);
  const std::vector<Quaternion> before = orientations();
  handleKeyDown(session(), platform::keyF3);
  const std::vector<Quaternion> after = orientations();
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i].x, before[i].x) << i;
  expectBoxes(boxes(), {{"GLIlvan", "Load from Ilvan.txt?", "ok"}});
}

TEST_F(PoseDialogsTest, LoadThatCannotOpenAnExistingPathSaysWhy) {
  // Since "plain" is a file, opening a path below it fails with "Not a directory" and not with "No
  // such file", so this load must report an error where a merely missing file stays silent. The
  // question shows the base name, the error the whole path.
  writeWhole("plain", "a file, not a directory");
  session().files.posePath = "plain/Ilvan.txt";
  handleKeyDown(session(), platform::keyF3);
  expectBoxes(boxes(),
              {{"GLIlvan", "Load from Ilvan.txt?", "ok"},
               {"Error", "Could not load plain/Ilvan.txt: cannot open plain/Ilvan.txt: Not a directory", "ok"}});
}

// Each of these would hang, spin or swamp the memory if F3 read it as a stream.
TEST_F(PoseDialogsTest, LoadRefusesWhatIsNoPoseFileAtOnceAndKeepsThePose) {
  struct Case {
    const char* name;
    std::function<void()> make;  // puts it in place of Ilvan.txt
    std::string reason;
  };
  const Case cases[] = {
      {"a FIFO", [] { ASSERT_EQ(mkfifo("Ilvan.txt", 0644), 0); }, "Ilvan.txt is not a regular file"},
      {"a link to an endless device", [] { fs::create_symlink("/dev/zero", "Ilvan.txt"); },
       "Ilvan.txt is not a regular file"},
      {"a directory", [] { fs::create_directory("Ilvan.txt"); }, "Ilvan.txt is not a regular file"},
      {"a sparse file just over 1 MB",
       [] {
         writeWhole("Ilvan.txt", "0 0 0 -1 root\n");
         // The file opens with a valid pose line, so its size is the one reason to refuse it. The
         // limit is 1 << 20 = 1048576 bytes and this is one more; growing the file leaves a hole
         // instead of writing a megabyte.
         fs::resize_file("Ilvan.txt", (1u << 20) + 1);
       },
       "Ilvan.txt is 1048577 bytes, more than the limit of 1048576 bytes (1 MB)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so whatever the case before left under the name Ilvan.txt must
    // go before make can create its own.
    for (const std::string& name : directoryEntries()) fs::remove_all(directory / name);
    clearBoxes();
    c.make();
    poseModel(0.25);
    const std::vector<Quaternion> before = orientations();
    handleKeyDown(session(), platform::keyF3);
    const std::vector<Quaternion> after = orientations();
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i].w, before[i].w) << i;
    expectBoxes(boxes(),
                {{"GLIlvan", "Load from Ilvan.txt?", "ok"}, {"Error", "Could not load Ilvan.txt: " + c.reason, "ok"}});
  }
}


TEST_F(PoseDialogsTest, FailedSavesKeepTheOldFileLeaveNoTemporaryAndSayWhy) {
  struct Case {
    const char* name;
    std::function<void()> prepare;  // makes the save fail
    std::string posePath;
    // The full sorted listing after the failed save; a stray temporary file would make it differ.
    std::vector<std::string> entriesAfter;
    std::string error;
  };
  const std::string oldPose = "0.000000 0.000000 0.000000 1.000000 root\n";
  const Case cases[] = {
      {"the pose file's name is taken by a directory",
       [] { fs::create_directories("Ilvan.txt/kept"); },
       "",
       {"Ilvan.txt"},
       "Could not save Ilvan.txt: Is a directory"},
      {"the pose file's directory is a file",
       [] { writeWhole("plain", "x"); },
       "plain/Ilvan.txt",
       {"plain"},
       "Could not save plain/Ilvan.txt: Not a directory"},
      {"the disk takes no more than a few bytes",
       [&] { writeWhole("Ilvan.txt", oldPose); },
       "",
       {"Ilvan.txt"},
       "Could not save Ilvan.txt: File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : directoryEntries()) fs::remove_all(directory / name);
    clearBoxes();
    c.prepare();
    session().files.posePath = c.posePath;
    // Stays empty where Ilvan.txt is not a regular file, which skips the comparison of contents
    // below.
    const std::string before = fs::is_regular_file("Ilvan.txt") ? readWhole("Ilvan.txt") : "";
    {
      std::optional<FileSizeLimit> limit;
      // The limit is picked by the wording of the expected error, so a change to that text must
      // keep "too large". It starts after prepare has written the 41 bytes of the old pose and
      // ends with the block, before the checks and the next case.
      if (c.error.find("too large") != std::string::npos) limit.emplace(64);
      savePose(session());
    }
    EXPECT_EQ(directoryEntries(), c.entriesAfter);
    if (!before.empty()) {
      EXPECT_EQ(readWhole("Ilvan.txt"), before);
    }
    // The file inside shows that the directory holding the name was neither replaced nor emptied.
    if (fs::is_directory("Ilvan.txt")) {
      EXPECT_TRUE(fs::exists("Ilvan.txt/kept"));
    }
    expectBoxes(boxes(), {{"GLIlvan", "Save to Ilvan.txt?", "ok"}, {"Error", c.error, "ok"}});
  }
}

TEST_F(PoseDialogsTest, OtherPoseFilesOfTheDirectorySaveAndLoadLikeTheModelsOwn) {
  poseModel(0.125);
  const std::vector<Quaternion> saved = orientations();
  savePoseAs(session(), "walk.txt");
  EXPECT_EQ(directoryEntries(), std::vector<std::string>{"walk.txt"});
  poseModel(0.5);
  loadPoseFromEdit(session(), "walk.txt");
  const std::vector<Quaternion> loaded = orientations();
  for (size_t i = 0; i < saved.size(); ++i) EXPECT_NEAR(loaded[i].x, saved[i].x, 5e-7) << i;
  // One step for the load: neither the save nor poseModel, which writes straight to the bones,
  // adds any. The refused load below leaves the count at 1.
  EXPECT_EQ(undoStepCount(session().poseHistories, model()), 1);
  // A file that is no pose file is refused on the same path as F3's.
  ASSERT_EQ(mkfifo("run.txt", 0644), 0);
  loadPoseFromEdit(session(), "run.txt");
  EXPECT_EQ(undoStepCount(session().poseHistories, model()), 1);
  expectBoxes(boxes(), {{"GLIlvan", "Save to walk.txt?", "ok"},
                        {"GLIlvan", "Load from walk.txt?", "ok"},
                        {"GLIlvan", "Load from run.txt?", "ok"},
                        {"Error", "Could not load run.txt: run.txt is not a regular file", "ok"}});
}

TEST_F(PoseDialogsTest, NamesThatCouldLeaveTheDirectoryAreRefusedBeforeAnythingIsAsked) {
  struct Case {
    std::string name;
    std::string reason;
  };
  // "../up.txt" breaks both rules and is reported for its separator, so that rule is checked
  // first. The last two names have no separator and reach the rule on "..".
  const Case cases[] = {
      {"", "no file name given"},
      {"../up.txt", "the name must not contain a path separator"},
      {"sub/in.txt", "the name must not contain a path separator"},
      {"/tmp/abs.txt", "the name must not contain a path separator"},
      {"back\\slash.txt", "the name must not contain a path separator"},
      {"..", "the name must not contain \"..\""},
      {"a..b.txt", "the name must not contain \"..\""},
  };
  // "sub" and "a..b.txt" exist, so these names are turned down for their form and not because
  // nothing is there. Each call gives one Error box and no question before it.
  fs::create_directory("sub");
  writeWhole("a..b.txt", "0 0 0 -1 root\n");
  poseModel(0.25);
  const std::vector<Quaternion> before = orientations();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearBoxes();
    savePoseAs(session(), c.name);
    loadPoseFromEdit(session(), c.name);
    expectBoxes(boxes(), {{"Error", "Could not save " + c.name + ": " + c.reason, "ok"},
                          {"Error", "Could not load " + c.name + ": " + c.reason, "ok"}});
  }
  EXPECT_EQ(directoryEntries(), (std::vector<std::string>{"a..b.txt", "sub"}));
  EXPECT_TRUE(fs::is_empty("sub"));
  const std::vector<Quaternion> after = orientations();
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i].w, before[i].w) << i;
  EXPECT_EQ(undoStepCount(session().poseHistories, model()), 0);
}

}  // namespace
