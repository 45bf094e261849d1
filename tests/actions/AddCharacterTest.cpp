#include "actions/AddCharacter.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "actions/ImageSetSave.h"
#include "actions/KeyEdits.h"
#include "actions/MotionTime.h"
#include "actions/SceneModels.h"
#include "actions/Selection.h"
#include "actions/ViewportPosing.h"
#include "app/ImageScene.h"
#include "math/Quaternion.h"
#include "model/Model.h"
#include "platform/Window.h"
#include "render/ModelBounds.h"
#include "state/InteractionState.h"
#include "state/ProgramFiles.h"
#include "support/TestFiles.h"
#include "support/TestSession.h"

namespace {

namespace fs = std::filesystem;

// The boxes said in the test's boxes, in order.
std::vector<std::string> shownBoxes;

// A scene of the sample character at 320 by 240 in a folder of its own, boxes recorded.
class AddCharacter : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("GLILVAN_BUILD_DIR");
    if (build == nullptr) GTEST_SKIP() << "GLILVAN_BUILD_DIR names the build with ilvan2.bin";
    sample = std::string(build) + "/ilvan2.bin";
    std::string pattern = (fs::temp_directory_path() / "glilvan-add-character-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    ASSERT_TRUE(startImageScene(session(), "test_actions", sample, 320, 240));
    session().files.posePath = (dir / "hero.txt").string();
    shownBoxes.clear();
    platform::setBoxResponder([](const std::string& caption, const std::string& text, platform::BoxButtons) {
      shownBoxes.push_back(caption + ": " + text);
      return platform::BoxAnswer::Ok;
    });
  }
  void TearDown() override {
    if (dir.empty()) return;
    platform::setBoxResponder(nullptr);
    endImageScene(session());
    session().files = ProgramFiles{};
    fs::remove_all(dir);
  }

  std::string sample;
  fs::path dir;
};

TEST_F(AddCharacter, StandsBesideTheFirstWithItsOwnArchiveAndMotionAndBecomesCurrent) {
  Model* first = &session().models.front();
  const ModelBounds firstBox = drawnBounds(*first);
  addCharacterEdit(session(), sample);
  EXPECT_TRUE(shownBoxes.empty());
  ASSERT_EQ(session().models.size(), 2u);
  EXPECT_EQ(&session().models.front(), first) << "the first model stays where its bones point";
  const ModelBounds added = drawnBounds(session().models[1]);
  EXPECT_GT(added.min.x, firstBox.max.x) << "the two do not overlap";
  EXPECT_LT(added.min.x, firstBox.max.x + (firstBox.max.x - firstBox.min.x)) << "and stand side by side";
  EXPECT_EQ(added.min.y, firstBox.min.y);
  EXPECT_EQ(session().interaction.currentModelIndex, 1);
  EXPECT_EQ(session().interaction.currentModel, &session().models[1]);
  EXPECT_EQ(session().interaction.selectedBone, &session().models[1].bone(0));
  ASSERT_EQ(session().addedCharacters.size(), 1u);
  EXPECT_EQ(session().addedCharacters[0].path, sample);
  EXPECT_EQ(currentArchive(session()), session().archiveBytes) << "the same file gives the same bytes";
  EXPECT_EQ(session().motion.perModel.size(), 2u);
  EXPECT_EQ(session().sceneGl.size(), 2u);
  // Its rest pose puts it back where it was placed, not onto the first at the origin.
  const Vector3 placed = session().models[1].position;
  session().models[1].position = {5.0, -40.0, 12.0};
  session().models[1].bone(0).orientation = Quaternion::axisAngle({0.0, 1.0, 0.0}, 1.0);
  restPoseEdit(session());
  const Vector3 back = session().models[1].position;
  EXPECT_TRUE(back.x == placed.x && back.y == placed.y && back.z == placed.z) << back.x << ", " << back.y;
  const Quaternion turn = session().models[1].bone(0).orientation;
  const Quaternion rest = session().models[0].bone(0).orientation;
  EXPECT_TRUE(turn.x == rest.x && turn.y == rest.y && turn.z == rest.z && turn.w == rest.w);
}

// A file that cannot be read or built, and a scene that is full: an "Error" box, the scene as it was.
TEST_F(AddCharacter, ARefusedFileOrAFullSceneChangesNothingAndSaysWhy) {
  std::ofstream(dir / "garbage.bin") << "not an archive";
  struct Case {
    std::string path;
    std::string said;
  };
  const Case cases[] = {
      {(dir / "missing.bin").string(), "Error: Could not add " + (dir / "missing.bin").string() + ": "},
      {(dir / "garbage.bin").string(), "Error: Could not add " + (dir / "garbage.bin").string() + ": "},
      {(dir / "missing.glb").string(), "Error: Could not add " + (dir / "missing.glb").string() + ": "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    shownBoxes.clear();
    addCharacterEdit(session(), c.path);
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0].rfind(c.said, 0), 0u) << shownBoxes[0];
    EXPECT_GT(shownBoxes[0].size(), c.said.size()) << "the box says why";
    EXPECT_EQ(session().models.size(), 1u);
    EXPECT_EQ(session().sceneGl.size(), 1u);
    EXPECT_TRUE(session().addedCharacters.empty());
    EXPECT_EQ(session().motion.perModel.size(), 1u);
    EXPECT_EQ(session().interaction.currentModelIndex, 0);
  }
  while (session().models.size() < sceneModelCapacity) addCharacterEdit(session(), sample);
  shownBoxes.clear();
  Model* last = session().interaction.currentModel;
  addCharacterEdit(session(), sample);
  EXPECT_EQ(shownBoxes, std::vector<std::string>{"Error: Could not add " + sample + ": the scene holds " +
                                                 std::to_string(sceneModelCapacity) + " characters at most"});
  EXPECT_EQ(session().models.size(), sceneModelCapacity);
  EXPECT_EQ(session().interaction.currentModel, last);
}

// With two characters, "Write image set" has them both as its people and in its legend.
TEST_F(AddCharacter, TheImageSetHoldsBothCharacters) {
  addCharacterEdit(session(), sample);
  saveImageSet(session());
  EXPECT_TRUE(shownBoxes.empty());
  const nlohmann::json openPose = nlohmann::json::parse(readWholeFile(dir / "hero-openpose.json"));
  ASSERT_EQ(openPose["people"].size(), 2u);
  // The second stands right of the first: every one of its points lies right of the first's.
  const auto xs = [&](size_t person) {
    std::vector<double> found;
    const nlohmann::json& points = openPose["people"][person]["pose_keypoints_2d"];
    for (size_t i = 0; i + 2 < points.size(); i += 3) {
      if (points[i + 2].get<double>() > 0.0) found.push_back(points[i].get<double>());
    }
    return found;
  };
  const std::vector<double> left = xs(0);
  const std::vector<double> right = xs(1);
  ASSERT_FALSE(left.empty());
  ASSERT_FALSE(right.empty());
  EXPECT_LT(*std::max_element(left.begin(), left.end()), *std::min_element(right.begin(), right.end()));
  const std::string legend = readWholeFile(dir / "hero-segmentation.json");
  EXPECT_NE(legend.find("\"0:head\""), std::string::npos) << legend;
  EXPECT_NE(legend.find("\"1:head\""), std::string::npos) << legend;
}

// While orbiting, a switch to the other character puts the orbit on it, and its motion then
// carries the orbit with it at its own offset, not the one of the character before.
TEST_F(AddCharacter, AMotionOfTheCharacterSwitchedToCarriesTheOrbitAtItsOwnOffset) {
  addCharacterEdit(session(), sample);
  selectModel(session(), 0);
  // The first lies on its back, so its box centre sits elsewhere from its position.
  session().models[0].bone(0).orientation = Quaternion::axisAngle({1.0, 0.0, 0.0}, 90.0 * degreesToRadians);
  toggleOrbitCharacter(session());
  selectModel(session(), 1);
  Model& second = session().models[1];
  setKeyAtCurrentTime(session());
  setMotionTime(session(), 1.0);
  second.position.x += 100.0;
  setKeyAtCurrentTime(session());
  setMotionTime(session(), 0.5);
  const Vector3 centre = boundsCentre(drawnBounds(second));
  const Vector3 orbit = session().interaction.orbitCentre;
  EXPECT_NEAR(orbit.x, centre.x, 1e-3);
  EXPECT_NEAR(orbit.y, centre.y, 1e-3);
  EXPECT_NEAR(orbit.z, centre.z, 1e-3);
}

}  // namespace
