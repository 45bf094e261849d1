/*
 * Checks that view switches survive a save and load, that a missing file changes nothing, and how
 * malformed lines are reported. Before each test the fixture points XDG_CONFIG_HOME at a new
 * temporary folder, and afterwards it puts the variable back and deletes the folder. The parsing
 * tests pass text straight to applyViewSettings and compare the message it returns.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ShellFixture.h"
#include "app/ViewSettings.h"
#include "state/InteractionState.h"
#include "support/TestSession.h"

namespace {

// Each test keeps its configuration in a folder of its own.
class ViewSettingsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "glilvan-config-XXXXXX").string();
    // mkdtemp creates the folder and overwrites the six X characters in place, so pattern holds
    // the real path only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    saved = old != nullptr ? old : "";
    // The saved text alone could not tell an unset variable from an empty one, and TearDown
    // restores the two differently.
    hadOld = old != nullptr;
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  }
  void TearDown() override {
    if (hadOld) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(folder);
    ShellTest::TearDown();
  }

  std::filesystem::path folder;
  std::string saved;
  bool hadOld = false;
};

}  // namespace

TEST_F(ViewSettingsTest, SwitchesComeBackInTheNextRun) {
  EXPECT_EQ(viewSettingsPath(), (folder / "glilvan" / "view.txt").string());
  session().interaction.softShadows = true;
  session().interaction.floorGrid = true;
  session().interaction.jointLimits = true;
  session().interaction.readableOverlays = true;
  saveViewSettings(session());
  // Back to the defaults, as in a new run, so the switches found on below can only come from the
  // file.
  session().interaction = InteractionState{};
  loadViewSettings(session());
  EXPECT_TRUE(session().interaction.softShadows);
  EXPECT_TRUE(session().interaction.floorGrid);
  EXPECT_TRUE(session().interaction.jointLimits);
  EXPECT_TRUE(session().interaction.readableOverlays);
  EXPECT_FALSE(session().interaction.wireframe);
  EXPECT_FALSE(session().interaction.feetPinned);
}

TEST_F(ViewSettingsTest, WithoutAFileTheProgramStartsAsItAlwaysHas) {
  loadViewSettings(session());
  const std::string startState = formatViewSettings(session());
  session().interaction = InteractionState{};
  EXPECT_EQ(formatViewSettings(session()), startState);
  EXPECT_FALSE(std::filesystem::exists(folder / "glilvan"));
}

TEST_F(ViewSettingsTest, ABadLineIsNamedAndTheOthersStillApply) {
  EXPECT_EQ(applyViewSettings(session(), "wireframe 1\nsparkles 1\nfeetPinned yes\nfloorGrid 1\n"),
            "line 2 is not \"switch 0\" or \"switch 1\": sparkles 1");
  EXPECT_TRUE(session().interaction.wireframe);
  EXPECT_TRUE(session().interaction.floorGrid);
  EXPECT_FALSE(session().interaction.feetPinned);
  EXPECT_EQ(applyViewSettings(session(), formatViewSettings(session())), "");
}

TEST_F(ViewSettingsTest, ABadLineIsEchoedWithItsControlCharactersEscaped) {
  EXPECT_EQ(applyViewSettings(session(), "floorGrid 1\r\n\x1b]0;owned\x07\x1b[2J 1\r\nwireframe 1\n"),
            "line 2 is not \"switch 0\" or \"switch 1\": \\x1B]0;owned\\x07\\x1B[2J 1\\x0D");
  EXPECT_TRUE(session().interaction.floorGrid);
  EXPECT_TRUE(session().interaction.wireframe);
}
