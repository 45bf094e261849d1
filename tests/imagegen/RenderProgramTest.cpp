// glilvan-render as a program: the fixture job's files, the same bytes from any split into
// shards and worker processes, a failed render and a signal under several workers, the colour
// frame against glilvan-replay's own frame of the same view, and bad jobs that write nothing.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

// A folder holding the sample character, the fixture job and its pose, and an empty out/.
class RenderProgram : public testing::Test {
 protected:
  void SetUp() override {
    const char* buildDir = std::getenv("GLILVAN_BUILD_DIR");
    const char* sourceDir = std::getenv("GLILVAN_SOURCE_DIR");
    if (buildDir == nullptr || sourceDir == nullptr)
      GTEST_SKIP() << "GLILVAN_BUILD_DIR and GLILVAN_SOURCE_DIR are not set";
    build = buildDir;
    std::string pattern = (fs::temp_directory_path() / "glilvan-render-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    fs::copy_file(build / "ilvan2.bin", dir / "ilvan2.bin");
    for (const char* name : {"job.json", "pose.txt"})
      fs::copy_file(fs::path(sourceDir) / "tests/imagegen/data" / name, dir / name);
    fs::create_directory(dir / "out");
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  // Runs glilvan-render with the arguments in the folder; returns its exit status.
  int render(const std::string& arguments) {
    const std::string command = "cd '" + dir.string() + "' && '" + (build / "glilvan-render").string() + "' " +
                                arguments + " > stdout.txt 2> stderr.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::vector<std::string> outputs() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / "out")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path build;
  fs::path dir;
};

TEST_F(RenderProgram, TheFixtureJobWritesEveryOutputItAsksFor) {
  ASSERT_EQ(render("job.json"), 0) << readWholeFile(dir / "stderr.txt");
  const std::vector<std::string> expected = {"back-normal.png",          "back-openpose.json",
                                             "back-openpose.png",        "front-color.png",
                                             "front-depth.png",          "front-normal.png",
                                             "front-openpose.json",      "front-openpose.png",
                                             "front-segmentation.json",  "front-segmentation.png",
                                             "program-color.png",        "program-openpose.json",
                                             "program-openpose.png",     "program-segmentation.json",
                                             "program-segmentation.png", "side-color.png",
                                             "side-depth.png",           "side-depth16.png",
                                             "wide-normal.png",          "wide-openpose.json",
                                             "wide-openpose.png",        "wide-segmentation.json",
                                             "wide-segmentation.png",    "wide-segmentation_ade20k.png"};
  EXPECT_EQ(outputs(), expected);
  for (const std::string& name : expected) {
    if (name.ends_with(".png")) {
      EXPECT_TRUE(readPngFile(dir / "out" / name).ok) << name;
    }
  }
  const DecodedPng side = readPngFile(dir / "out/side-color.png");
  EXPECT_EQ(side.width, 256);
  EXPECT_EQ(side.height, 320);
  const nlohmann::json pose = nlohmann::json::parse(readWholeFile(dir / "out/wide-openpose.json"));
  EXPECT_EQ(pose["version"], 1.3);
  EXPECT_EQ(pose["canvas_width"], 300);
  EXPECT_EQ(pose["canvas_height"], 120);
  ASSERT_EQ(pose["people"].size(), 1u);
  EXPECT_EQ(pose["people"][0]["pose_keypoints_2d"].size(), 54u);
  // The depth as the image generators' loaders read it (PIL's RGB conversion, as diffusers'
  // load_image does): grey, with many levels across the figure; the 16-bit one stays 16-bit.
  const std::string levels = "cd '" + dir.string() + "/out' && /usr/bin/python3 -c '" +
                             "from PIL import Image\n"
                             "for name in (\"side-depth.png\", \"side-depth16.png\"):\n"
                             "    image = Image.open(name)\n"
                             "    rgb = image.convert(\"RGB\")\n"
                             "    grey = set(r for r, g, b in rgb.getdata() if r == g == b and r > 0)\n"
                             "    print(image.mode, len(grey), len(set(rgb.getdata())))' > levels.txt";
  ASSERT_EQ(std::system(levels.c_str()), 0) << "Debian's python3-pil (scripts/setup-test) reads the pictures";
  std::istringstream read(readWholeFile(dir / "out/levels.txt"));
  std::string mode;
  size_t greyLevels = 0;
  size_t colours = 0;
  read >> mode >> greyLevels >> colours;
  EXPECT_EQ(mode, "L");
  EXPECT_GT(greyLevels, 100u);
  EXPECT_EQ(colours, greyLevels + 1) << "grey and black only";
  read >> mode >> greyLevels >> colours;
  EXPECT_TRUE(mode == "I;16" || mode == "I") << mode;
  fs::remove(dir / "out/levels.txt");
  const DecodedPng people = readPngFile(dir / "out/wide-segmentation_ade20k.png");
  ASSERT_TRUE(people.ok);
  size_t personPixels = 0;
  for (size_t i = 0; i < people.rgba.size(); i += 4) {
    const bool person = people.rgba[i] == 150 && people.rgba[i + 1] == 5 && people.rgba[i + 2] == 61;
    EXPECT_TRUE(person || people.rgba[i] + people.rgba[i + 1] + people.rgba[i + 2] == 0) << i;
    personPixels += person ? 1 : 0;
  }
  EXPECT_GT(personPixels, 500u);
  const nlohmann::json legend = nlohmann::json::parse(readWholeFile(dir / "out/front-segmentation.json"));
  EXPECT_EQ(legend["bones"].size(), 32u);
  EXPECT_EQ(legend["bones"][3]["name"], "head");
  EXPECT_EQ(legend["background"], nlohmann::json::array({0, 0, 0}));
}

// One process, any number of workers and any split into shards (each on workers of its own)
// write the same files, byte for byte.
TEST_F(RenderProgram, ShardsAndWorkersTogetherWriteTheWholeJobByteForByte) {
  ASSERT_EQ(render("--jobs 1 job.json"), 0) << readWholeFile(dir / "stderr.txt");
  const std::vector<std::string> whole = outputs();
  std::vector<std::string> wholeBytes;
  for (const std::string& name : whole) wholeBytes.push_back(readWholeFile(dir / "out" / name));
  const std::vector<std::vector<std::string>> runs = {
      {"job.json"},
      {"--jobs 3 job.json"},
      {"--jobs 5 job.json"},
      {"--shard 2/3 --jobs 1 job.json", "--shard 1/3 --jobs 1 job.json", "--shard 0/3 --jobs 1 job.json"},
      {"--shard 1/2 --jobs 2 job.json", "--jobs 3 --shard 0/2 job.json"},
  };
  for (const std::vector<std::string>& run : runs) {
    SCOPED_TRACE(run.front());
    fs::remove_all(dir / "out");
    fs::create_directory(dir / "out");
    for (const std::string& arguments : run) ASSERT_EQ(render(arguments), 0) << readWholeFile(dir / "stderr.txt");
    ASSERT_EQ(outputs(), whole);
    for (size_t i = 0; i < whole.size(); ++i) {
      EXPECT_TRUE(readWholeFile(dir / "out" / whole[i]) == wholeBytes[i]) << whole[i];
    }
    // Each worker opens a window and says so; the job says it once.
    const std::string stderrText = readWholeFile(dir / "stderr.txt");
    EXPECT_EQ(stderrText.find("llvmpipe"), stderrText.rfind("llvmpipe")) << stderrText;
  }
}

// A render that fails on one worker fails the job as it does in one process: exit status 1,
// the failed render named, no file of it, every file left whole.
TEST_F(RenderProgram, ARenderThatFailsOnOneWorkerFailsTheJob) {
  // A pose file over the size limit passes the job's check and fails when its render reads it.
  std::ofstream(dir / "huge.txt").close();
  fs::resize_file(dir / "huge.txt", 2u << 20);
  std::ofstream job(dir / "fails.json");
  job << R"({"defaults": {"size": [64, 64], "outputs": ["color"]}, "renders": [)";
  for (int i = 0; i < 9; ++i) {
    job << (i == 0 ? "" : ",") << R"({"prefix": "out/r)" << i << '"' << (i == 4 ? R"(, "pose": "huge.txt")" : "")
        << "}";
  }
  job << "]}";
  job.close();
  for (const char* jobs : {"--jobs 1", "--jobs 3"}) {
    SCOPED_TRACE(jobs);
    fs::remove_all(dir / "out");
    fs::create_directory(dir / "out");
    EXPECT_EQ(render(std::string(jobs) + " fails.json"), 1);
    const std::string stderrText = readWholeFile(dir / "stderr.txt");
    EXPECT_NE(stderrText.find("glilvan-render: render 4: ./huge.txt is 2097152 bytes"), std::string::npos)
        << stderrText;
    EXPECT_EQ(stderrText.find("stopped"), std::string::npos) << stderrText;
    const std::vector<std::string> names = outputs();
    for (const char* before : {"r0-color.png", "r1-color.png", "r2-color.png", "r3-color.png"}) {
      EXPECT_NE(std::find(names.begin(), names.end(), before), names.end()) << before;
    }
    EXPECT_EQ(std::find(names.begin(), names.end(), "r4-color.png"), names.end());
    for (const std::string& name : names) EXPECT_TRUE(readPngFile(dir / "out" / name).ok) << name;
  }
}

TEST_F(RenderProgram, TheColourFrameIsTheProgramsFrameWithoutItsOverlays) {
  // glilvan-replay's frame of the same view: pitch 15 and yaw 21 by a right drag of 150 pixels
  // down and 70 across.
  std::ofstream(dir / "view.replay")
      << "down right 300 300\nmove 370 450\nup right 370 450\nframe\nscreenshot replay.png\n";
  const std::string command = "cd '" + dir.string() + "' && '" + (build / "glilvan-replay").string() +
                              "' view.replay > /dev/null 2> replay-errors.txt";
  ASSERT_EQ(std::system(command.c_str()), 0) << readWholeFile(dir / "replay-errors.txt");
  ASSERT_EQ(render("job.json"), 0) << readWholeFile(dir / "stderr.txt");
  const DecodedPng program = readPngFile(dir / "replay.png");
  const DecodedPng rendered = readPngFile(dir / "out/program-color.png");
  ASSERT_TRUE(program.ok && rendered.ok);
  ASSERT_EQ(rendered.width, program.width);
  ASSERT_EQ(rendered.height, program.height);
  // What only the program's frame draws: the status text (from y 144 up to 208 plus a line's
  // height, counted from the bottom, from x 16), the orientation marker (64, 64 from the lower
  // left, 48 long) and, at the scene's origin, the world axes and the root bone's marker.
  const auto overlay = [&](int x, int y) {
    const int fromBottom = program.height - 1 - y;
    const bool text = x >= 16 && fromBottom >= 140 && fromBottom <= 224;
    const bool marker = x >= 10 && x <= 118 && fromBottom >= 10 && fromBottom <= 118;
    return text || marker;
  };
  int differing = 0;
  int outsideOverlay = 0;
  for (int y = 0; y < program.height; ++y) {
    for (int x = 0; x < program.width; ++x) {
      const size_t at = (static_cast<size_t>(y) * program.width + x) * 4;
      if (std::equal(program.rgba.begin() + at, program.rgba.begin() + at + 3, rendered.rgba.begin() + at)) continue;
      ++differing;
      if (!overlay(x, y)) ++outsideOverlay;
    }
  }
  EXPECT_GT(differing, 0);  // the overlays are there in the program's frame only
  // The world axes and the root's marker at the scene's origin, a few hundred pixels at most.
  EXPECT_LT(outsideOverlay, 600);
  EXPECT_LT(differing, program.width * program.height / 50);
}

// Each render draws its own model as that model alone draws: a glTF character skinned from its
// own file, an archive without the skin of a character opened before it. The mapping of the
// character's joints is not printed.
TEST_F(RenderProgram, EveryModelOfAJobDrawsAsItDoesAlone) {
  fs::copy_file(fs::path(std::getenv("GLILVAN_SOURCE_DIR")) / "tests/gltf/data/suite_humanoid.glb", dir / "human.glb");
  const auto writeJob = [&](const char* name, const std::vector<std::pair<const char*, const char*>>& renders) {
    std::ofstream job(dir / name);
    job << R"({"defaults": {"size": [96, 96], "outputs": ["color"]}, "renders": [)";
    for (size_t i = 0; i < renders.size(); ++i) {
      job << (i == 0 ? "" : ",") << R"({"prefix": "out/)" << renders[i].first << R"(", "model": ")" << renders[i].second
          << R"("})";
    }
    job << "]}";
  };
  writeJob("mixed.json", {{"human1", "human.glb"}, {"sample", "ilvan2.bin"}, {"human2", "human.glb"}});
  writeJob("sample.json", {{"sampleAlone", "ilvan2.bin"}});
  writeJob("human.json", {{"humanAlone", "human.glb"}});
  for (const char* job : {"mixed.json", "sample.json", "human.json"}) {
    ASSERT_EQ(render(job), 0) << job << ": " << readWholeFile(dir / "stderr.txt");
    EXPECT_EQ(readWholeFile(dir / "stderr.txt").find("chosen by"), std::string::npos)
        << readWholeFile(dir / "stderr.txt");
  }
  const auto bytes = [&](const char* name) { return readWholeFile(dir / "out" / (std::string(name) + "-color.png")); };
  EXPECT_EQ(bytes("sample"), bytes("sampleAlone"));
  EXPECT_EQ(bytes("human1"), bytes("humanAlone"));
  EXPECT_EQ(bytes("human2"), bytes("humanAlone"));
  EXPECT_NE(bytes("human1"), bytes("sampleAlone"));
}

// Two characters side by side in one render: each person of the OpenPose JSON is where its
// model alone puts it, their bones take labels of their own, and a list of one model draws
// what the model alone draws.
TEST_F(RenderProgram, ModelsDrawSeveralPeopleEachAtItsPlace) {
  const std::string left = R"({"model": "ilvan2.bin", "position": [-150, 0, 0]})";
  const std::string right = R"({"model": "ilvan2.bin", "pose": "pose.txt", "position": [150, 0, 30], "heading": 30})";
  std::ofstream(dir / "people.json") << R"({"defaults": {"size": [320, 240], "camera": {"pitch": 15, "yaw": 21},
                          "outputs": ["color", "openpose", "depth", "normal", "segmentation", "segmentation_ade20k"]},
             "renders": [{"prefix": "out/pair", "models": [)"
                                     << left << "," << right << R"(]},
                         {"prefix": "out/left", "models": [)"
                                     << left << R"(]},
                         {"prefix": "out/right", "models": [)"
                                     << right << R"(]},
                         {"prefix": "out/alone"},
                         {"prefix": "out/listOfOne", "models": [{"model": "ilvan2.bin"}]},
                         {"prefix": "out/framed", "camera": {"orbitCharacter": true, "yaw": 0}, "size": [400, 200],
                          "models": [)"
                                     << left << "," << right << "]}]}";
  ASSERT_EQ(render("people.json"), 0) << readWholeFile(dir / "stderr.txt");
  const auto file = [&](const std::string& name) { return readWholeFile(dir / "out" / name); };
  const auto people = [&](const std::string& prefix) {
    return nlohmann::json::parse(file(prefix + "-openpose.json"))["people"];
  };
  const nlohmann::json pair = people("pair");
  ASSERT_EQ(pair.size(), 2u);
  EXPECT_EQ(pair[0], people("left")[0]);
  EXPECT_EQ(pair[1], people("right")[0]);
  // The necks (point 1) stand apart, each seen.
  const nlohmann::json& first = pair[0]["pose_keypoints_2d"];
  const nlohmann::json& second = pair[1]["pose_keypoints_2d"];
  EXPECT_EQ(first[5], 1.0);
  EXPECT_EQ(second[5], 1.0);
  EXPECT_GT(std::abs(first[3].get<double>() - second[3].get<double>()), 30.0);
  // An orbiting camera frames both: every point of each person lies in the picture.
  for (const nlohmann::json& person : people("framed")) {
    const nlohmann::json& points = person["pose_keypoints_2d"];
    for (size_t i = 2; i < points.size(); i += 3) EXPECT_EQ(points[i], 1.0) << i;
  }

  const nlohmann::json legend = nlohmann::json::parse(file("pair-segmentation.json"));
  ASSERT_EQ(legend["bones"].size(), 64u);
  EXPECT_EQ(legend["bones"][3]["name"], "0:head");
  EXPECT_EQ(legend["bones"][35]["name"], "1:head");
  std::set<std::string> names;
  std::set<std::vector<int>> colours;
  for (const nlohmann::json& bone : legend["bones"]) {
    names.insert(bone["name"].get<std::string>());
    colours.insert(bone["color"].get<std::vector<int>>());
  }
  EXPECT_EQ(names.size(), 64u);
  EXPECT_EQ(colours.size(), 64u);
  // Both models' labels are in the picture, and each is a colour of the legend.
  const DecodedPng labels = readPngFile(dir / "out/pair-segmentation.png");
  ASSERT_TRUE(labels.ok);
  std::set<size_t> seenModels;
  for (size_t i = 0; i < labels.rgba.size(); i += 4) {
    const std::vector<int> colour{labels.rgba[i], labels.rgba[i + 1], labels.rgba[i + 2]};
    if (colour == std::vector<int>{0, 0, 0}) continue;
    size_t bone = 0;
    while (bone < 64 && legend["bones"][bone]["color"].get<std::vector<int>>() != colour) ++bone;
    ASSERT_LT(bone, 64u) << "pixel " << i / 4;
    seenModels.insert(bone / 32);
  }
  EXPECT_EQ(seenModels.size(), 2u);
  const auto personPixels = [&](const std::string& prefix) {
    const DecodedPng picture = readPngFile(dir / "out" / (prefix + "-segmentation_ade20k.png"));
    size_t count = 0;
    for (size_t i = 0; i < picture.rgba.size(); i += 4) count += picture.rgba[i] == 150 ? 1 : 0;
    return count;
  };
  EXPECT_GT(personPixels("pair"), personPixels("left") + personPixels("right") / 2);

  // A list of one model is the model alone, its labels named with its index.
  for (const char* output : {"color.png", "openpose.json", "openpose.png", "depth.png", "normal.png",
                             "segmentation.png", "segmentation_ade20k.png"}) {
    EXPECT_EQ(file(std::string("listOfOne-") + output), file(std::string("alone-") + output)) << output;
  }
  const nlohmann::json one = nlohmann::json::parse(file("listOfOne-segmentation.json"));
  EXPECT_EQ(one["bones"][3]["name"], "0:head");
}

// The hands sample's JSON lists both hands' 21 points and the face's 70, all in the picture;
// its openpose_hand and openpose_full pictures are what the preprocessors' own drawing code
// draws from that JSON over the body (OpenCV, run by Python); depth_hands is the depth picture
// on the hands and 0 everywhere else. The fingerless sample's hands are all 0, so its
// openpose_hand is its openpose picture.
TEST_F(RenderProgram, HandsAndFaceAreListedAndDrawnAsThePreprocessorsDrawThem) {
  fs::copy_file(build / "ilvan2-hands.bin", dir / "ilvan2-hands.bin");
  std::ofstream(dir / "hands.json") << R"({"defaults": {"size": [512, 512],
      "camera": {"orbitCharacter": true, "yaw": 20, "pitch": 5},
      "outputs": ["openpose", "openpose_hand", "openpose_full", "depth", "depth_hands"]},
    "renders": [{"prefix": "out/hands", "model": "ilvan2-hands.bin"}, {"prefix": "out/plain"}]})";
  ASSERT_EQ(render("hands.json"), 0) << readWholeFile(dir / "stderr.txt");
  const auto person = [&](const std::string& prefix) {
    const nlohmann::json file = nlohmann::json::parse(readWholeFile(dir / "out" / (prefix + "-openpose.json")));
    return file["people"].at(0);
  };
  const nlohmann::json hands = person("hands");
  const nlohmann::json plain = person("plain");
  for (const char* part : {"hand_left_keypoints_2d", "hand_right_keypoints_2d", "face_keypoints_2d"}) {
    const size_t count = std::string(part).starts_with("face") ? 210u : 63u;
    ASSERT_EQ(hands[part].size(), count) << part;
    ASSERT_EQ(plain[part].size(), count) << part;
    for (size_t i = 2; i < count; i += 3) EXPECT_EQ(hands[part][i], 1.0) << part << " " << i;
  }
  for (const char* part : {"hand_left_keypoints_2d", "hand_right_keypoints_2d"}) {
    for (const nlohmann::json& value : plain[part]) EXPECT_EQ(value, 0.0) << part;
  }
  EXPECT_EQ(readWholeFile(dir / "out/plain-openpose_hand.png"), readWholeFile(dir / "out/plain-openpose.png"));
  for (const char* prefix : {"hands", "plain"}) {
    const std::string out = (dir / "out" / prefix).string();
    const std::string check = "/usr/bin/python3 '" + std::string(std::getenv("GLILVAN_SOURCE_DIR")) +
                              "/tests/imagegen/data/preprocessor_drawing.py' '" + out + "-openpose.json' '" + out +
                              "-openpose.png' '" + out + "-openpose_hand.png' '" + out + "-openpose_full.png' > '" +
                              out + "-differing.txt'";
    EXPECT_EQ(std::system(check.c_str()), 0)
        << prefix << ": differing pixels (hands, full): " << readWholeFile(out + "-differing.txt")
        << " (Debian's python3-opencv, scripts/setup-test, draws them)";
  }
  // Every pixel of depth_hands is 0 or depth's own, and those that are not 0 lie within a hand's
  // reach of its points; the head, far from both, is in depth and not in depth_hands.
  const DecodedPng depth = readPngFile(dir / "out/hands-depth.png");
  const DecodedPng only = readPngFile(dir / "out/hands-depth_hands.png");
  ASSERT_TRUE(depth.ok && only.ok);
  std::vector<std::array<double, 2>> handPoints;
  for (const char* part : {"hand_left_keypoints_2d", "hand_right_keypoints_2d"}) {
    for (size_t i = 0; i < 63; i += 3)
      handPoints.push_back({hands[part][i].get<double>(), hands[part][i + 1].get<double>()});
  }
  const double neckY = hands["pose_keypoints_2d"][4].get<double>();
  size_t handPixels = 0;
  size_t headPixels = 0;
  for (int y = 0; y < only.height; ++y) {
    for (int x = 0; x < only.width; ++x) {
      const size_t at = (static_cast<size_t>(y) * only.width + x) * 4;
      if (y < neckY && depth.rgba[at] > 0) ++headPixels;
      if (only.rgba[at] == 0) continue;
      ++handPixels;
      EXPECT_EQ(only.rgba[at], depth.rgba[at]) << x << ", " << y;
      double nearest = 1e9;
      for (const auto& p : handPoints) nearest = std::min(nearest, std::hypot(p[0] - x, p[1] - y));
      EXPECT_LT(nearest, 12.0) << x << ", " << y;
      EXPECT_GT(y, neckY) << x << ", " << y;
    }
  }
  EXPECT_GT(handPixels, 200u);
  EXPECT_GT(headPixels, 200u);
}

// A motion that reads as BVH but is no biped's, and a model that cannot be opened, are found
// before any render is drawn: the renders before them are not written either.
TEST_F(RenderProgram, AMotionOrModelThatCannotBeUsedStopsTheJobBeforeItWritesAnything) {
  std::ofstream(dir / "snake.bvh")
      << "HIERARCHY\nROOT Head\n{\n  OFFSET 0 0 0\n"
         "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
         "  JOINT Tail\n  {\n    OFFSET 0 0 -10\n    CHANNELS 3 Zrotation Xrotation Yrotation\n"
         "    End Site\n    {\n      OFFSET 0 0 -10\n    }\n  }\n}\n"
         "MOTION\nFrames: 1\nFrame Time: 0.033333\n0 0 0 0 0 0 0 0 0\n";
  // A header claiming more frames than a motion may hold is refused before its frames are read.
  std::ofstream(dir / "endless.bvh")
      << "HIERARCHY\nROOT Hips\n{\n  OFFSET 0 0 0\n  CHANNELS 3 Zrotation Xrotation Yrotation\n"
         "  End Site\n  {\n    OFFSET 0 1 0\n  }\n}\n"
         "MOTION\nFrames: 25000000\nFrame Time: 0.033333\n0 0 0\n";
  std::ofstream(dir / "broken.bin") << "not an archive";
  const struct {
    const char* secondRender;
    const char* error;
    int status = 1;
  } cases[] = {
      {R"({"prefix": "out/b", "motion": "snake.bvh", "time": 0})", "glilvan-render: render 1: "},
      {R"({"prefix": "out/b", "motion": "endless.bvh", "time": 0})",
       "render 1: motion: ./endless.bvh: line 12: 25000000 frames are more than a motion of 1 joint may hold", 2},
      {R"({"prefix": "out/b", "model": "broken.bin"})", "glilvan-render: render 1: "},
      {R"({"prefix": "out/b", "models": [{"model": "ilvan2.bin"}, {"model": "ilvan2.bin", "motion": "snake.bvh"}]})",
       "glilvan-render: render 1: models[1]: "},
      {R"({"prefix": "out/b", "models": [{"model": "ilvan2.bin"}, {"model": "broken.bin"}]})",
       "glilvan-render: render 1: "},
  };
  for (const auto& c : cases) {
    for (const char* jobs : {"--jobs 1 ", "--jobs 2 "}) {
      SCOPED_TRACE(std::string(jobs) + c.secondRender);
      std::ofstream(dir / "two.json") << R"({"defaults": {"size": [64, 64], "outputs": ["color"]}, "renders": [)"
                                      << R"({"prefix": "out/a"}, )" << c.secondRender << "]}";
      EXPECT_EQ(render(std::string(jobs) + "two.json"), c.status);
      const std::string stderrText = readWholeFile(dir / "stderr.txt");
      EXPECT_NE(stderrText.find(c.error), std::string::npos) << stderrText;
      EXPECT_EQ(stderrText.find(c.error), stderrText.rfind(c.error)) << stderrText;  // said once
      EXPECT_TRUE(outputs().empty());
    }
  }
}

// A scheduler that stops a job (SIGTERM) must see that it is not done, and every file it left
// must be whole.
TEST_F(RenderProgram, AJobStoppedByASignalExitsOneAndLeavesOnlyWholeFiles) {
  constexpr int renders = 5000;
  std::ofstream job(dir / "long.json");
  job << R"({"defaults": {"size": [64, 64], "outputs": ["color"]}, "renders": [)";
  for (int i = 0; i < renders; ++i) job << (i == 0 ? "" : ",") << R"({"prefix": "out/r)" << i << R"("})";
  job << "]}";
  job.close();
  for (const char* jobs : {"--jobs 1", "--jobs 3"}) {
    SCOPED_TRACE(jobs);
    fs::remove_all(dir / "out");
    fs::create_directory(dir / "out");
    const std::string script = "cd '" + dir.string() + "' && { '" + (build / "glilvan-render").string() + "' " + jobs +
                               " long.json > stdout.txt 2> stderr.txt & pid=$!; "
                               "for i in $(seq 600); do [ -e out/r0-color.png ] && break; sleep 0.05; done; "
                               "kill -TERM $pid; wait $pid; echo $? > status.txt; }";
    ASSERT_EQ(std::system(script.c_str()), 0);
    const std::string stderrText = readWholeFile(dir / "stderr.txt");
    EXPECT_EQ(readWholeFile(dir / "status.txt"), "1\n") << stderrText;
    // On a loaded machine the forced end may come first; it too must say that the job stopped.
    EXPECT_TRUE(stderrText.find("glilvan-render: stopped by a termination signal after ") != std::string::npos ||
                stderrText.find("ending at once: the termination signal was not acted on in time") != std::string::npos)
        << stderrText;
    const std::vector<std::string> names = outputs();
    EXPECT_GE(names.size(), 1u);
    EXPECT_LT(names.size(), static_cast<size_t>(renders));
    for (const std::string& name : names) {
      ASSERT_TRUE(name.ends_with("-color.png")) << name;
      EXPECT_TRUE(readPngFile(dir / "out" / name).ok) << name;
    }
  }
}

// A run killed outright (no signal handler runs) can leave a temporary file beside a file it
// was writing; the next run of the same job removes it, and nothing of other files.
TEST_F(RenderProgram, TheNextRunOfAJobRemovesTheTemporaryFilesAKilledRunLeft) {
  const char* leftovers[] = {"front-color.png.Ab3xYz", "wide-openpose.json.000000"};
  const char* others[] = {"front-color.png.bak", "front-color.png.Ab3xY", "elsewhere-color.png.Ab3xYz",
                          "side-normal.png.Ab3xYz"};
  for (const char* name : leftovers) std::ofstream(dir / "out" / name) << "part of a picture";
  for (const char* name : others) std::ofstream(dir / "out" / name) << "kept";
  ASSERT_EQ(render("--jobs 2 job.json"), 0) << readWholeFile(dir / "stderr.txt");
  for (const char* name : leftovers) EXPECT_FALSE(fs::exists(dir / "out" / name)) << name;
  for (const char* name : others) EXPECT_EQ(readWholeFile(dir / "out" / name), "kept") << name;
}

// A render's keypoints fitted back by a second job: its character, posed and seen as the fit
// found, shows its points where the first render had them.
TEST_F(RenderProgram, AFitRendersTheCharacterOnTheKeypointsOfAnotherRender) {
  std::ofstream(dir / "first.json") << R"([{"prefix": "out/a", "pose": "pose.txt", "size": [320, 240],
                                          "camera": {"yaw": 30, "pitch": 10}, "outputs": ["openpose"]}])";
  ASSERT_EQ(render("first.json"), 0) << readWholeFile(dir / "stderr.txt");
  std::ofstream(dir / "second.json") << R"([{"prefix": "out/b", "fit": "out/a-openpose.json", "size": [640, 480],
                                           "outputs": ["openpose"]}])";
  ASSERT_EQ(render("second.json"), 0) << readWholeFile(dir / "stderr.txt");
  const nlohmann::json first = nlohmann::json::parse(readWholeFile(dir / "out/a-openpose.json"));
  const nlohmann::json second = nlohmann::json::parse(readWholeFile(dir / "out/b-openpose.json"));
  const nlohmann::json& a = first["people"][0]["pose_keypoints_2d"];
  const nlohmann::json& b = second["people"][0]["pose_keypoints_2d"];
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i + 2 < a.size(); i += 3) {
    if (a[i + 2].get<double>() <= 0.0) continue;
    // Twice the size: the first picture fills the second's height.
    const double x = (a[i].get<double>() + 0.5) * 2.0 - 0.5;
    const double y = (a[i + 1].get<double>() + 0.5) * 2.0 - 0.5;
    EXPECT_GT(b[i + 2].get<double>(), 0.0) << i / 3;
    EXPECT_LT(std::hypot(b[i].get<double>() - x, b[i + 1].get<double>() - y), 4.0) << i / 3;
  }
}

TEST_F(RenderProgram, ABadJobOrShardExitsTwoAndWritesNothing) {
  std::ofstream(dir / "bad.json") << R"([{"prefix": "out/a"}, {"prefix": "out/b", "size": [0, 10]}])";
  EXPECT_EQ(render("bad.json"), 2);
  EXPECT_NE(readWholeFile(dir / "stderr.txt").find("bad.json: render 1: size:"), std::string::npos)
      << readWholeFile(dir / "stderr.txt");
  // Two prefixes that name the same files: the side view's colour beside the front view's maps.
  std::ofstream(dir / "same.json") << R"([{"prefix": "out/m"}, {"prefix": "out//m", "camera": {"yaw": 90}}])";
  EXPECT_EQ(render("same.json"), 2);
  EXPECT_NE(readWholeFile(dir / "stderr.txt")
                .find("render 1: prefix: ./out//m names the files of an earlier render (render 0)"),
            std::string::npos)
      << readWholeFile(dir / "stderr.txt");
  EXPECT_EQ(render("--shard 3/3 job.json"), 2);
  EXPECT_NE(readWholeFile(dir / "stderr.txt").find("--shard 3/3"), std::string::npos);
  EXPECT_EQ(render("--jobs 0 job.json"), 2);
  EXPECT_NE(readWholeFile(dir / "stderr.txt").find("--jobs 0"), std::string::npos);
  EXPECT_EQ(render("missing.json"), 2);
  EXPECT_EQ(render(""), 2);
  EXPECT_EQ(readWholeFile(dir / "stderr.txt"),
            "glilvan-render: no job file named\nusage: glilvan-render [--shard K/N] [--jobs N] JOB.json\n"
            "Try 'glilvan-render --help'.\n");
  EXPECT_TRUE(outputs().empty());
}

}  // namespace
