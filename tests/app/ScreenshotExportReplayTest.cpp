#include <gtest/gtest.h>

#include <stb_image.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include <tiny_gltf.h>

#include "app/Frame.h"
#include "actions/Screenshot.h"
#include "os/PngFile.h"
#include "support/FileSizeLimit.h"
#include "support/GltfTestModels.h"
#include "support/GltfValidator.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// A PNG decoded to RGBA, top row first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

Picture readPicture(const fs::path& path) {
  Picture picture;
  int channels = 0;
  stbi_uc* pixels = stbi_load(path.string().c_str(), &picture.width, &picture.height, &channels, 4);
  EXPECT_NE(pixels, nullptr) << path;
  if (pixels == nullptr) return picture;
  picture.rgba.assign(pixels, pixels + static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4);
  stbi_image_free(pixels);
  return picture;
}

// The box around the pixels that differ from the background grey, leaving out the overlay on
// the left (fixed in pixels: the axes marker and the status text end before x = 250).
struct Extent {
  int left = 1 << 30;
  int right = -1;
  int top = 1 << 30;
  int bottom = -1;
};

Extent characterExtent(const Picture& picture) {
  Extent extent;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (x < 250) continue;
      const uint8_t* p =
          &picture.rgba[(static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)) * 4];
      if (std::abs(p[0] - 127) <= 2 && std::abs(p[1] - 127) <= 2 && std::abs(p[2] - 127) <= 2) continue;
      extent.left = std::min(extent.left, x);
      extent.right = std::max(extent.right, x);
      extent.top = std::min(extent.top, y);
      extent.bottom = std::max(extent.bottom, y);
    }
  }
  return extent;
}

// Pixels of two pictures of one size whose colours differ by more than tolerance in a channel.
size_t differingPixels(const Picture& a, const Picture& b, int tolerance = 0) {
  size_t count = 0;
  for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
    for (size_t c = i; c < i + 3; ++c) {
      if (std::abs(a.rgba[c] - b.rgba[c]) > tolerance) {
        ++count;
        break;
      }
    }
  }
  return count;
}

// glilvan-replay runs in a directory of its own that holds the sample character.
class ReplayOutputs : public testing::Test {
 protected:
  void SetUp() override {
    const char* buildDir = std::getenv("GLILVAN_BUILD_DIR");
    ASSERT_NE(buildDir, nullptr) << "GLILVAN_BUILD_DIR names the build with glilvan-replay and ilvan2.bin";
    build = buildDir;
    std::string pattern = (fs::temp_directory_path() / "glilvan-outputs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    fs::copy_file(build / "ilvan2.bin", dir / "ilvan2.bin");
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the script with the options; returns the state lines it printed.
  std::vector<nlohmann::json> run(const std::string& options, const std::string& script) {
    std::ofstream(dir / "session.replay") << script;
    const std::string command = "cd '" + dir.string() + "' && '" + (build / "glilvan-replay").string() + "' " +
                                options + " session.replay > states.txt 2> errors.txt";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readWholeFile(dir / "errors.txt");
    std::vector<nlohmann::json> states;
    std::ifstream out(dir / "states.txt");
    for (std::string text; std::getline(out, text);) states.push_back(nlohmann::json::parse(text));
    for (const char* name : {"session.replay", "states.txt", "errors.txt"}) fs::remove(dir / name);
    return states;
  }

  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      names.push_back(fs::relative(entry.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path build;
  fs::path dir;
};

TEST_F(ReplayOutputs, F12TakesTheFirstFreeNumberAndNeverReplacesAFile) {
  std::ofstream(dir / "GLIlvan-0001.png") << "kept";
  std::ofstream(dir / "GLIlvan-0003.png") << "kept too";
  const std::vector<nlohmann::json> states =
      run("", "frame\nkey F12\nstate\nscreenshot shot.png\nkey F12\nstate\nctrl down\nkey F12\nctrl up\nstate\n");
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0]["title"], "Saved GLIlvan-0002.png");
  EXPECT_EQ(states[1]["title"], "Saved GLIlvan-0004.png");
  EXPECT_EQ(states[2]["title"], "Saved GLIlvan-0005.png");
  EXPECT_EQ(readWholeFile(dir / "GLIlvan-0001.png"), "kept");
  EXPECT_EQ(readWholeFile(dir / "GLIlvan-0003.png"), "kept too");
  // The frame presented is what F12 saves, pixel for pixel as the replay's screenshot has it.
  EXPECT_EQ(readPicture(dir / "GLIlvan-0002.png").rgba, readPicture(dir / "shot.png").rgba);
  EXPECT_EQ(entries(), (std::vector<std::string>{"GLIlvan-0001.png", "GLIlvan-0002.png", "GLIlvan-0003.png",
                                                 "GLIlvan-0004.png", "GLIlvan-0005.png", "ilvan2.bin", "shot.png"}));
}

TEST_F(ReplayOutputs, F12SavesTheSmoothedFrameWhenSupersampling) {
  run("", "frame\nscreenshot plain.png\nchar a\nframe\nscreenshot smooth.png\nkey F12\n");
  const Picture saved = readPicture(dir / "GLIlvan-0001.png");
  EXPECT_EQ(saved.rgba, readPicture(dir / "smooth.png").rgba);
  EXPECT_NE(saved.rgba, readPicture(dir / "plain.png").rgba);
}

// The replay reads a frame back only when its pixels are needed; a screenshot is still the
// last frame presented, however many frames, state lines, clicks (whose pick draws into the
// pixel clicked) and resizes come between it and the frame. Each case's screenshot equals the
// one taken right after that frame was drawn on its own.
TEST_F(ReplayOutputs, AScreenshotIsTheLastPresentedFrameHoweverLateItIsTaken) {
  struct Case {
    const char* name;
    const char* late;
    const char* atOnce;
  };
  const Case cases[] = {
      {"after frames of another picture", "frame\nchar w\nframe 3\nstate\n", "char w\nframe\n"},
      {"after a click on the character", "frame 2\ndown left 320 200\nup left 320 200\n", "frame 2\n"},
      {"after a resize", "frame 2\nresize 320 240\nstate\n", "frame 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run("", std::string(c.late) + "screenshot late.png\n");
    run("", std::string(c.atOnce) + "screenshot at-once.png\n");
    const Picture late = readPicture(dir / "late.png");
    const Picture atOnce = readPicture(dir / "at-once.png");
    EXPECT_EQ(late.width, atOnce.width);
    EXPECT_EQ(late.height, atOnce.height);
    EXPECT_EQ(differingPixels(late, atOnce), 0u);
  }
}

TEST_F(ReplayOutputs, AScreenshotThatCannotBeWrittenSaysWhyAndLeavesNothing) {
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  PresentedFrame frame;
  frame.width = 64;
  frame.height = 64;
  frame.rgba.assign(64 * 64 * 4, 200);
  std::string error;
  std::string name;
  {
    FileSizeLimit limit(40);
    name = saveNumberedScreenshot(frame, error);
  }
  fs::current_path(previous);
  EXPECT_EQ(name, "");
  EXPECT_EQ(error, "GLIlvan-0001.png: File too large");
  EXPECT_EQ(entries(), std::vector<std::string>{"ilvan2.bin"});
}

TEST_F(ReplayOutputs, CtrlEExportsThePoseBesideThePoseFile) {
  fs::create_directories(dir / "poses");
  const std::vector<nlohmann::json> states = run("--pose poses/hero.txt",
                                                 "frame\nchar ]\ndown left 300 200\nmove 340 200\nup left 340 200\n"
                                                 "ctrl down\nkey E\nctrl up\nstate\nkey F2\nstate\n");
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0]["title"], "Exported hero.glb");
  EXPECT_EQ(states[1]["messageBoxes"][0]["text"], "Save to hero.txt?");
  ASSERT_TRUE(fs::is_regular_file(dir / "poses/hero.glb"));
  std::string report;
  EXPECT_TRUE(validateGltfFiles({(dir / "poses/hero.glb").string()}, report)) << report;

  // The exported rotations are the pose the state shows, as unit rotations.
  tinygltf::TinyGLTF loader;
  tinygltf::Model document;
  std::string error;
  std::string warning;
  ASSERT_TRUE(loader.LoadBinaryFromFile(&document, &error, &warning, (dir / "poses/hero.glb").string())) << error;
  const nlohmann::json& bones = states[0]["bones"];
  ASSERT_EQ(document.nodes.size(), bones.size() + 1);
  bool turned = false;
  for (size_t i = 0; i < bones.size(); ++i) {
    const std::vector<double> q = bones[i]["orientation"];
    const double norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    const std::vector<double>& rotation = document.nodes[i + 1].rotation;
    EXPECT_EQ(document.nodes[i + 1].name, bones[i]["name"]);
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(rotation[k], q[k] / norm, 1e-7) << bones[i]["name"];
    turned = turned || std::abs(q[3] - 1.0) > 1e-3;
  }
  EXPECT_TRUE(turned);
}

TEST_F(ReplayOutputs, CtrlEThatCannotWriteSaysWhyInAnErrorBox) {
  fs::create_directories(dir / "Ilvan.glb");
  const std::vector<nlohmann::json> states = run("", "frame\nctrl down\nkey E\nctrl up\nstate\n");
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["title"], "GLIlvan");
  ASSERT_EQ(states[0]["messageBoxes"].size(), 1u);
  EXPECT_EQ(states[0]["messageBoxes"][0]["caption"], "Error");
  EXPECT_EQ(states[0]["messageBoxes"][0]["text"], "Could not export Ilvan.glb: Is a directory");
  EXPECT_EQ(entries(), (std::vector<std::string>{"Ilvan.glb", "ilvan2.bin"}));
}

// A character opened from an earlier export is posed and exported to the same name: the
// export is refused rather than replacing what may be the only copy of the model.
TEST_F(ReplayOutputs, CtrlENeverReplacesTheModelThatWasOpened) {
  const std::string tool = "cd '" + dir.string() + "' && '" + (build / "ilvan-archive").string() + "' ";
  ASSERT_EQ(std::system((tool + "export ilvan2.bin Ilvan.glb").c_str()), 0);
  const std::string opened = readWholeFile(dir / "Ilvan.glb");
  const std::vector<nlohmann::json> states =
      run("--archive Ilvan.glb",
          "frame\nchar h\ndown left 320 240\nmove 360 240\nup left 360 240\nctrl down\nkey E\nctrl up\nstate\n");
  ASSERT_EQ(states.size(), 1u);
  ASSERT_EQ(states[0]["messageBoxes"].size(), 1u);
  EXPECT_EQ(states[0]["messageBoxes"][0]["caption"], "Error");
  EXPECT_EQ(states[0]["messageBoxes"][0]["text"],
            "Could not export Ilvan.glb: it is the file the character was opened from; name another pose file with --pose");
  EXPECT_EQ(readWholeFile(dir / "Ilvan.glb"), opened);
  // Another pose file name exports beside it.
  const std::vector<nlohmann::json> named =
      run("--archive Ilvan.glb --pose posed.txt", "frame\nctrl down\nkey E\nctrl up\nstate\n");
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0]["title"], "Exported posed.glb");
  EXPECT_EQ(readWholeFile(dir / "Ilvan.glb"), opened);
}

// A larger window shows the same picture, only larger: the character keeps its place and
// its share of the height, and the frames, screenshots and supersampled view are that size.
TEST_F(ReplayOutputs, ALargeWindowShowsTheCharacterCentredAsTheDefaultOne) {
  const std::vector<nlohmann::json> states =
      run("--size 1920x1080", "frame\nscreenshot big.png\nresize 1920 1080\nchar a\nframe\nkey F12\nstate\n");
  run("", "frame\nscreenshot small.png\n");
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["viewport"], (std::vector<int>{1920, 1080}));
  const Picture big = readPicture(dir / "big.png");
  const Picture small = readPicture(dir / "small.png");
  const Picture smooth = readPicture(dir / "GLIlvan-0001.png");
  EXPECT_EQ(big.width, 1920);
  EXPECT_EQ(big.height, 1080);
  EXPECT_EQ(smooth.width, 1920);
  EXPECT_EQ(smooth.height, 1080);
  EXPECT_EQ(small.width, 640);
  EXPECT_EQ(small.height, 480);
  const Extent b = characterExtent(big);
  const Extent s = characterExtent(small);
  ASSERT_GE(b.right, 0);
  ASSERT_GE(s.right, 0);
  // The perspective keeps its vertical angle: positions scale with the height about the centre.
  const auto centredX = [](const Extent& e, const Picture& p) {
    return ((e.left + e.right) / 2.0 - p.width / 2.0) / p.height;
  };
  const auto centredY = [](const Extent& e, const Picture& p) {
    return ((e.top + e.bottom) / 2.0 - p.height / 2.0) / p.height;
  };
  EXPECT_NEAR(centredX(b, big), centredX(s, small), 0.01);
  EXPECT_NEAR(centredY(b, big), centredY(s, small), 0.01);
  EXPECT_NEAR(static_cast<double>(b.bottom - b.top) / big.height, static_cast<double>(s.bottom - s.top) / small.height,
              0.01);
}

TEST_F(ReplayOutputs, AGltfModelIsImportedInMemoryAndPosed) {
  const std::vector<uint8_t> glb =
      gltftest::glbBytes(gltftest::humanoidModel(gltftest::humanoid(gltftest::mixamoNames), {}));
  std::ofstream(dir / "hero.glb", std::ios::binary)
      .write(reinterpret_cast<const char*>(glb.data()), static_cast<std::streamsize>(glb.size()));
  const std::vector<nlohmann::json> states =
      run("--archive hero.glb",
          "frame\nstate\ntype ]]]]]]]]]]]]]\nchar i\ndown left 320 240\nmove 320 200\nup left 320 200\nstate\n"
          "ctrl down\nkey E\nctrl up\nstate\n");
  ASSERT_EQ(states.size(), 3u);
  // The model is named after its file; the pose file and the export keep the program's names.
  EXPECT_EQ(states[0]["currentModel"], "hero");
  EXPECT_EQ(states[2]["title"], "Exported Ilvan.glb");
  // The 32 bones, then the joints that stand for none of them: the head's end and the one
  // finger of each hand.
  ASSERT_EQ(states[0]["bones"].size(), 35u);
  EXPECT_EQ(states[0]["bones"][13]["name"], "l_hand");
  EXPECT_EQ(states[0]["bones"][33]["name"], "mixamorig:LeftHandMiddle1");
  EXPECT_EQ(states[1]["selectedBone"], "l_hand");
  EXPECT_EQ(states[1]["dragModeName"], "two-bone IK");
  // The IK turned the arm.
  EXPECT_NE(states[1]["bones"][11]["orientation"], states[0]["bones"][11]["orientation"]);
  EXPECT_FALSE(fs::exists(dir / "hero.bin"));
}

// A posed export opened again starts in its pose.
TEST_F(ReplayOutputs, APosedExportOpensInItsPose) {
  const std::vector<nlohmann::json> exported = run("--pose posed.txt",
                                                   "frame\nchar ]\ndown left 300 200\nmove 340 230\nup left 340 230\n"
                                                   "ctrl down\nkey E\nctrl up\nstate\n");
  ASSERT_EQ(exported.size(), 1u);
  ASSERT_EQ(exported[0]["title"], "Exported posed.glb");
  const std::vector<nlohmann::json> opened = run("--archive posed.glb", "frame\nstate\n");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]["currentModel"], "posed");
  const nlohmann::json& was = exported[0]["bones"];
  const nlohmann::json& is = opened[0]["bones"];
  ASSERT_EQ(is.size(), was.size());
  bool turned = false;
  for (size_t i = 0; i < was.size(); ++i) {
    const std::vector<double> a = was[i]["orientation"];
    const std::vector<double> b = is[i]["orientation"];
    const double dot = std::abs(a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]);
    EXPECT_GT(dot, 1.0 - 1e-9) << was[i]["name"];
    turned = turned || std::abs(a[3] - 1.0) > 1e-3;
  }
  EXPECT_TRUE(turned);
}

// The humanoid rigged in a 3D suite opens as the sample does: standing where the sample
// stands at start-up, about as tall, and the two-bone IK bends its arms and its legs.
TEST_F(ReplayOutputs, ACharacterFromASuiteStandsAsTheSampleDoesAndBendsItsLimbs) {
  const char* source = std::getenv("GLILVAN_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "GLILVAN_SOURCE_DIR names the source tree";
  fs::copy_file(fs::path(source) / "tests/gltf/data/suite_humanoid.glb", dir / "suite.glb");
  run("", "frame\nscreenshot sample.png\n");
  // l_hand is the 13th bone after the root, r_boot1 the 17th after l_hand.
  const std::vector<nlohmann::json> states =
      run("--archive suite.glb",
          "frame\nscreenshot suite.png\nstate\ntype ]]]]]]]]]]]]]\nchar i\ndown left 320 240\nmove 320 200\nup left 320 200\n"
          "type ]]]]]]]]]]]]]]]]]\nchar i\ndown left 320 240\nmove 320 200\nup left 320 200\nstate\n");
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[1]["selectedBone"], "r_boot1");
  for (const char* bone : {"l_arm_upper", "l_arm_lower", "r_leg_upper", "r_leg_lower"}) {
    const auto named = [&](const nlohmann::json& state) {
      for (const nlohmann::json& b : state["bones"]) {
        if (b["name"] == bone) return b["orientation"];
      }
      return nlohmann::json();
    };
    EXPECT_NE(named(states[1]), named(states[0])) << bone;
    for (const nlohmann::json& value : named(states[1])) EXPECT_TRUE(std::isfinite(value.get<double>())) << bone;
  }
  const Picture sample = readPicture(dir / "sample.png");
  const Picture suite = readPicture(dir / "suite.png");
  const Extent s = characterExtent(sample);
  const Extent c = characterExtent(suite);
  // The same feet line and height; the suite's T-pose is wider than the sample's.
  EXPECT_NEAR(c.bottom, s.bottom, 4);
  EXPECT_NEAR(c.bottom - c.top, s.bottom - s.top, 8);
  EXPECT_NEAR((c.left + c.right) / 2, (s.left + s.right) / 2, 6);
}

// The sample exported with the default scale and imported with the default height shows as
// it did at start-up. The import rebuilds the same triangles (quads from their two halves,
// the textures packed into a larger image), so pixels may differ only where a triangle or
// texel edge passes exactly through a pixel's centre: a handful, where a misplaced bone, a
// lost part or a wrong colour changes hundreds.
TEST_F(ReplayOutputs, TheSampleExportedAndImportedLooksAsItDid) {
  const std::string tool = "cd '" + dir.string() + "' && '" + (build / "ilvan-archive").string() + "' ";
  // Named Ilvan.glb, the opened model is named Ilvan as the archive's is, so the status lines match.
  ASSERT_EQ(std::system((tool + "export ilvan2.bin Ilvan.glb").c_str()), 0);
  ASSERT_EQ(std::system((tool + "import Ilvan.glb back.bin > mapping.txt").c_str()), 0);
  run("", "frame\nscreenshot sample.png\n");
  run("--archive back.bin", "frame\nscreenshot back.png\n");
  run("--archive Ilvan.glb", "frame\nscreenshot direct.png\n");
  const Picture sample = readPicture(dir / "sample.png");
  const Picture back = readPicture(dir / "back.png");
  ASSERT_EQ(back.width, sample.width);
  ASSERT_EQ(back.height, sample.height);
  EXPECT_LE(differingPixels(sample, back), 20u);
  // Opening the .glb imports it in memory with the same code as the import command and draws
  // the file's own triangles skinned, their corners where the file puts them rather than
  // rounded to whole units as the archive stores them: edges and shading move by a fraction of
  // a pixel; and its textures are the file's own images, mipmapped, so where texels are smaller
  // than pixels they show averaged where the archive's texture shows one texel: some hundreds of
  // pixels, far fewer than a misplaced bone or a wrong colour changes.
  const Picture direct = readPicture(dir / "direct.png");
  EXPECT_LE(differingPixels(direct, back, 32), 700u);
  EXPECT_LE(differingPixels(direct, back, 0), 3500u);
}

}  // namespace

namespace {

// One pixel of a picture, as {red, green, blue}.
std::vector<int> pixelAt(const Picture& picture, int x, int y) {
  const size_t index = static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x);
  const uint8_t* p = &picture.rgba[index * 4];
  return {p[0], p[1], p[2]};
}

}  // namespace

// A reference image is drawn behind the figure, as tall as the scene and centred in it (left
// of the panel when the panel is shown); `r` hides it, giving back the picture without it byte
// for byte, an opacity blends it, and an image that is refused leaves the one shown.
TEST_F(ReplayOutputs, AReferenceImageIsDrawnBehindTheFigureFittedToTheSceneHeight) {
  // 100 by 200: blue, with a red band across its top tenth.
  std::vector<uint8_t> rgba;
  for (int y = 0; y < 200; ++y) {
    const bool band = y < 20;
    for (int x = 0; x < 100; ++x) rgba.insert(rgba.end(), {uint8_t(band ? 255 : 0), 0, uint8_t(band ? 0 : 255), 255});
  }
  std::string png;
  std::string error;
  ASSERT_TRUE(os::encodePng(100, 200, rgba.data(), png, error)) << error;
  std::ofstream(dir / "ref.png", std::ios::binary) << png;
  std::ofstream(dir / "notes.png") << "not a picture\n";
  const std::vector<nlohmann::json> states =
      run("",
          "frame\nscreenshot plain.png\nstate\nreference ref.png\nframe\nscreenshot shown.png\nstate\n"
          "char r\nframe\nscreenshot hidden.png\nstate\nchar r\nreference ref.png opacity 0.5\nframe\n"
          "screenshot half.png\nreference notes.png\nstate\nkey F1\nframe\nscreenshot panel.png\n"
          "char a\nframe\nscreenshot smooth.png\n");
  ASSERT_EQ(states.size(), 4u);
  EXPECT_EQ(states[0]["reference"], (nlohmann::json{{"path", ""}, {"shown", true}, {"opacity", 1.0}}));
  EXPECT_EQ(states[1]["reference"], (nlohmann::json{{"path", "ref.png"}, {"shown", true}, {"opacity", 1.0}}));
  EXPECT_EQ(states[2]["reference"]["shown"], false);
  EXPECT_EQ(states[3]["reference"], (nlohmann::json{{"path", "ref.png"}, {"shown", true}, {"opacity", 0.5}}));
  ASSERT_EQ(states[3]["messageBoxes"].size(), 1u);
  EXPECT_EQ(states[3]["messageBoxes"][0]["text"], "notes.png: not a PNG or JPEG image");

  const Picture plain = readPicture(dir / "plain.png");
  const Picture shown = readPicture(dir / "shown.png");
  // 480 high, so 240 wide from x = 200 to 440: its top tenth (48 rows) red.
  EXPECT_EQ(pixelAt(shown, 430, 100), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(pixelAt(shown, 430, 20), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(pixelAt(shown, 201, 470), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(pixelAt(shown, 198, 470), pixelAt(plain, 198, 470));
  EXPECT_EQ(pixelAt(shown, 442, 100), pixelAt(plain, 442, 100));
  // The figure stays in front: where it is drawn the picture is as it was without the image.
  size_t figure = 0;
  size_t kept = 0;
  for (int y = 60; y < 400; ++y) {
    for (int x = 260; x < 380; ++x) {
      const std::vector<int> before = pixelAt(plain, x, y);
      if (std::abs(before[0] - 127) <= 8 && std::abs(before[1] - 127) <= 8 && std::abs(before[2] - 127) <= 8) continue;
      ++figure;
      kept += pixelAt(shown, x, y) == before;
    }
  }
  EXPECT_GT(figure, 2000u);
  EXPECT_GT(kept, figure * 9 / 10);
  EXPECT_EQ(readWholeFile(dir / "hidden.png"), readWholeFile(dir / "plain.png"));
  const std::vector<int> half = pixelAt(readPicture(dir / "half.png"), 430, 100);
  EXPECT_NEAR(half[0], 64, 2);
  EXPECT_NEAR(half[1], 64, 2);
  EXPECT_NEAR(half[2], 191, 2);
  // With the panel shown the scene is 390 wide, so the image spans x = 75 to 315.
  const Picture panel = readPicture(dir / "panel.png");
  EXPECT_NEAR(pixelAt(panel, 77, 470)[2], 191, 2);
  EXPECT_EQ(pixelAt(panel, 73, 470), pixelAt(plain, 73, 470));
  // A supersampled frame averages samples drawn over the same image.
  const Picture smooth = readPicture(dir / "smooth.png");
  EXPECT_NEAR(pixelAt(smooth, 77, 470)[2], 191, 2);
  EXPECT_EQ(pixelAt(smooth, 73, 470), pixelAt(plain, 73, 470));
}
