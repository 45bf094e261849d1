/*
 * Saves the image set of a small scene into a temporary folder and checks which files appear, that
 * the view is kept, and what a failed save leaves behind. Each test starts the scene first and
 * then points the pose path into its folder, since the set's file names are derived from that
 * path. At the end the scene is closed, the session's file names are reset so that they do not
 * name a deleted folder, and the folder is removed.
 */
#include "actions/ImageSetSave.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/ImageScene.h"
#include "model/Model.h"
#include "state/InteractionState.h"
#include "state/ProgramFiles.h"
#include "platform/Window.h"
#include "support/TestFiles.h"
#include "support/TestSession.h"

namespace {

namespace fs = std::filesystem;

TEST(ImageSetSave, WritesAllFiveOutputsOfTheViewBesideThePoseFileAndKeepsTheView) {
  const char* build = std::getenv("GLILVAN_BUILD_DIR");
  if (build == nullptr) GTEST_SKIP() << "GLILVAN_BUILD_DIR names the build with ilvan2.bin";
  std::string pattern = (fs::temp_directory_path() / "glilvan-image-set-XXXXXX").string();
  // mkdtemp writes the unique name over the X's in place, so pattern holds the folder's real path
  // only after this call.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  ASSERT_TRUE(startImageScene(session(), "test_actions", std::string(build) + "/ilvan2.bin", 320, 240));
  session().files.posePath = (dir / "hero.txt").string();
  EXPECT_EQ(imageSetPrefix(session()), (dir / "hero").string());
  session().interaction.cameraYaw = 30.0;
  // Differs from the default of 45, so a save that reset the field of view instead of keeping it
  // would show.
  session().interaction.fieldOfView = 35.0;
  const InteractionState before = session().interaction;
  saveImageSet(session());
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  // A directory iterator promises no order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  // Five outputs make seven files, as the pose and the segmentation each have a JSON file beside
  // their picture. The whole folder is compared, so a stray file fails too.
  EXPECT_EQ(names,
            (std::vector<std::string>{"hero-color.png", "hero-depth.png", "hero-normal.png", "hero-openpose.json",
                                      "hero-openpose.png", "hero-segmentation.json", "hero-segmentation.png"}));
  // The program's own view is as it was: its camera, viewport and projection.
  EXPECT_EQ(session().interaction.cameraYaw, before.cameraYaw);
  EXPECT_EQ(session().interaction.fieldOfView, 35.0);
  EXPECT_EQ(session().viewportWidth, 320);
  // Asked of GL itself, because the session's size could be right while the context still had
  // another viewport.
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 320);
  EXPECT_EQ(viewport[3], 240);
  endImageScene(session());
  session().files = ProgramFiles{};
  fs::remove_all(dir);
}

// The set fails on its last file (a folder stands where the legend goes): the box says why and
// every file of the set before it is as it was, with no temporary file beside them.
TEST(ImageSetSave, ASetThatFailsOnOneFileLeavesTheOldSetWhole) {
  const char* build = std::getenv("GLILVAN_BUILD_DIR");
  if (build == nullptr) GTEST_SKIP() << "GLILVAN_BUILD_DIR names the build with ilvan2.bin";
  std::string pattern = (fs::temp_directory_path() / "glilvan-image-set-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  ASSERT_TRUE(startImageScene(session(), "test_actions", std::string(build) + "/ilvan2.bin", 160, 120));
  session().files.posePath = (dir / "hero.txt").string();
  saveImageSet(session());
  fs::remove(dir / "hero-segmentation.json");
  // The first save left a file of this name, which had to go before a folder could take its place.
  fs::create_directory(dir / "hero-segmentation.json");
  std::vector<std::pair<std::string, std::string>> before;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // Reads names and bytes of regular files only; the folder is passed over, which leaves six of
    // the seven.
    if (entry.is_regular_file()) before.emplace_back(entry.path().filename().string(), readWholeFile(entry.path()));
  }
  std::sort(before.begin(), before.end());
  ASSERT_EQ(before.size(), 6u);
  // A static needs no capture, so the responder can write to it from a plain lambda.
  static std::string shown;
  platform::setBoxResponder([](const std::string&, const std::string& text, platform::BoxButtons) {
    shown = text;
    return platform::BoxAnswer::Ok;
  });
  // With the camera unturned, a picture written anew could have the same bytes as the old one and
  // the comparison would miss it.
  session().interaction.cameraYaw += 40.0;
  saveImageSet(session());
  platform::setBoxResponder(nullptr);
  // Matches only up to the colon, since the reason that follows is not fixed here.
  EXPECT_NE(shown.find("Could not write the image set: " + (dir / "hero-segmentation.json").string() + ": "),
            std::string::npos)
      << shown;
  std::vector<std::pair<std::string, std::string>> after;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file()) after.emplace_back(entry.path().filename().string(), readWholeFile(entry.path()));
  }
  std::sort(after.begin(), after.end());
  // Equal lists mean the same names with the same bytes, so a replaced, lost or extra file would
  // each break it.
  EXPECT_EQ(after, before);
  endImageScene(session());
  session().files = ProgramFiles{};
  fs::remove_all(dir);
}

}  // namespace
