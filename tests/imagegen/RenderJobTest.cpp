/*
 * Checks how a job's JSON text becomes a list of render requests and how command-line text becomes
 * a shard or a worker count, without drawing anything. The job tests write small files into a
 * temporary folder, parse text against that folder, and compare the resulting fields or the error
 * message. Refused jobs are a table of text and expected message, run through one parameterised
 * test that also requires an empty render list. The shard tests need no folder: they check the
 * accepted ranges and that a split gives each render to a single shard.
 */
#include "imagegen/RenderJob.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "imagegen/RenderShard.h"

namespace {

namespace fs = std::filesystem;

// A job folder holding a model, a pose file and an output folder.
class RenderJobFolder : public testing::Test {
 protected:
  // Runs before each test, so every test, and every row of the bad-job table, gets a folder of its
  // own and cannot see files of another.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "glilvan-job-XXXXXX").string();
    // mkdtemp replaces the six X characters in the string's own buffer, which is why pattern is a
    // mutable string and is copied to dir only afterwards. If it fails, the assertion leaves SetUp
    // before any file is written.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before a test parses. The model files hold only the word "model", and jobs naming
    // them are still accepted: parsing does not depend on their being real models. Motions differ:
    // walk.bvh stops after its first line and serves as the refused capture, while good.bvh is
    // complete, with one joint, three channels and one frame of three values.
    std::ofstream(dir / "ilvan2.bin") << "model";
    std::ofstream(dir / "other.glb") << "model";
    std::ofstream(dir / "wave.txt") << "0 0 0 1 root\n";
    std::ofstream(dir / "walk.bvh") << "HIERARCHY\n";
    std::ofstream(dir / "good.bvh") << "HIERARCHY\nROOT hip\n{\nOFFSET 0 0 0\nCHANNELS 3 Zrotation Xrotation Yrotation\n"
                                       "End Site\n{\nOFFSET 0 1 0\n}\n}\nMOTION\nFrames: 1\nFrame Time: 0.1\n0 0 0\n";
    // Prefixes such as out/a need this folder to exist. It also serves as the path that exists but
    // is not a file, for the case that gives "out" as a pose.
    fs::create_directory(dir / "out");
  }
  void TearDown() override { fs::remove_all(dir); }

  // Passes the test folder as the base for relative paths, so a job may say "wave.txt" and the
  // tests expect dir / "wave.txt". The result must be checked before job is read, as a refused job
  // has no renders.
  bool parse(const std::string& text, RenderJob& job, std::string& error) const {
    return parseRenderJob(text, dir.string(), job, error);
  }

  fs::path dir;
};

TEST_F(RenderJobFolder, RendersStartFromTheDefaultsAndTakeTheirOwnFields) {
  RenderJob job;
  std::string error;
  ASSERT_TRUE(parse(R"({"defaults": {"model": "other.glb", "size": [320, 200], "camera": {"fov": 30, "yaw": 10},
                                     "outputs": ["depth", "openpose"]},
                        "renders": [{"prefix": "out/a"},
                                    {"prefix": "out/b", "pose": "wave.txt", "camera": {"yaw": -20, "orbitCharacter": true},
                                     "size": [1, 4096], "outputs": ["color"]}]})",
                    job, error))
      << error;
  // An assertion rather than an expectation, because the references below index the list and would
  // be out of bounds if it were shorter.
  ASSERT_EQ(job.renders.size(), 2u);
  const RenderRequest& a = job.renders[0];
  EXPECT_EQ(a.modelPath, (dir / "other.glb").string());
  EXPECT_EQ(a.prefix, (dir / "out/a").string());
  EXPECT_TRUE(a.posePath.empty());
  EXPECT_EQ(a.width, 320);
  EXPECT_EQ(a.height, 200);
  EXPECT_EQ(a.camera.fieldOfView, 30.0);
  EXPECT_EQ(a.camera.yaw, 10.0);
  // Neither the defaults nor this render sets a distance, so 500 comes from the program's own
  // camera defaults. Values thus have three layers: the program's, then the job's defaults, then
  // the render's own fields.
  EXPECT_EQ(a.camera.distance, 500.0);
  EXPECT_FALSE(a.camera.orbitCharacter);
  EXPECT_TRUE(a.writes(ImageOutput::Depth) && a.writes(ImageOutput::OpenPose));
  EXPECT_FALSE(a.writes(ImageOutput::Color) || a.writes(ImageOutput::Normal) || a.writes(ImageOutput::Segmentation));
  const RenderRequest& b = job.renders[1];
  EXPECT_EQ(b.posePath, (dir / "wave.txt").string());
  EXPECT_EQ(b.camera.yaw, -20.0);
  EXPECT_EQ(b.camera.fieldOfView, 30.0);  // camera fields merge one by one
  EXPECT_TRUE(b.camera.orbitCharacter);
  // 1 and 4096 are the two ends of the accepted size range. The bad-job table holds their
  // neighbours, 0 and 4097.
  EXPECT_EQ(b.width, 1);
  EXPECT_EQ(b.height, 4096);
  EXPECT_TRUE(b.writes(ImageOutput::Color));
  // Unlike the camera, the output list is replaced as a whole: the defaults ask for depth, but
  // naming only color drops it.
  EXPECT_FALSE(b.writes(ImageOutput::Depth));
}

TEST_F(RenderJobFolder, ABareListUsesTheProgramsDefaults) {
  RenderJob job;
  std::string error;
  // An empty render and one with an empty camera are both valid and take every value from the
  // program's defaults.
  ASSERT_TRUE(parse(R"([{}, {"camera": {}}])", job, error)) << error;
  ASSERT_EQ(job.renders.size(), 2u);
  EXPECT_EQ(job.renders[0].modelPath, (dir / "ilvan2.bin").string());
  // A render without a prefix gets "render-" and its zero-based place in the list, which keeps the
  // names of unnamed renders apart.
  EXPECT_EQ(job.renders[0].prefix, (dir / "render-0").string());
  EXPECT_EQ(job.renders[1].prefix, (dir / "render-1").string());
  EXPECT_EQ(job.renders[0].camera.fieldOfView, 45.0);
  EXPECT_EQ(job.renders[0].width, 512);
  // The five outputs of old; the 16-bit depth and ADE20K's segmentation only when named.
  for (int output = 0; output < imageOutputCount; ++output) {
    // Relies on the order of the enum: values 0 to 4 are on by default and later ones are off.
    // Inserting an output among the first five would change which ones this loop expects.
    EXPECT_EQ(job.renders[0].writes(static_cast<ImageOutput>(output)), output < 5)
        << outputNames[static_cast<size_t>(output)];
  }
}

TEST_F(RenderJobFolder, ModelsPlaceEachCharacterWithItsOwnPose) {
  RenderJob job;
  std::string error;
  ASSERT_TRUE(parse(R"([{"models": [{"model": "other.glb", "pose": "wave.txt", "position": [-40, 0, 5]},
                                    {"model": "ilvan2.bin", "motion": "good.bvh", "time": 0.5, "heading": 180}]}])",
                    job, error))
      << error;
  const RenderRequest& render = job.renders.at(0);
  ASSERT_EQ(render.models.size(), 2u);
  EXPECT_EQ(render.modelPath, (dir / "other.glb").string());  // the scene opens with the first
  EXPECT_EQ(render.models[0].posePath, (dir / "wave.txt").string());
  EXPECT_EQ(render.models[0].position.x, -40.0);
  EXPECT_EQ(render.models[0].position.z, 5.0);
  EXPECT_EQ(render.models[0].heading, 0.0);
  EXPECT_EQ(render.models[1].modelPath, (dir / "ilvan2.bin").string());
  EXPECT_EQ(render.models[1].motionPath, (dir / "good.bvh").string());
  // The time is kept as given: good.bvh has one frame of 0.1 seconds, yet 0.5 is neither refused
  // nor clamped here.
  EXPECT_EQ(render.models[1].motionTime, 0.5);
  EXPECT_EQ(render.models[1].heading, 180.0);
}

// One refused job. The fields are bare pointers, so the text behind them must outlive the test
// run; literals do, and the one built string is a namespace-scope constant for that reason.
struct BadJob {
  // Becomes the last part of the test's name, so it must be unique in the table and use only
  // letters and digits.
  const char* name;
  const char* text;
  const char* message;  // what the error must say
};

class BadJobs : public RenderJobFolder, public testing::WithParamInterface<BadJob> {};

// The message is matched as a substring, so a row can leave out parts that vary, such as the
// temporary folder's path. The list must be empty even when earlier renders were valid: in
// "unknownField", render 0 is fine and render 1 is refused, and neither is kept.
TEST_P(BadJobs, AreRefusedNamingTheRenderAndTheField) {
  RenderJob job;
  std::string error;
  EXPECT_FALSE(parse(GetParam().text, job, error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
  EXPECT_TRUE(job.renders.empty());
}

// An output "name" of arrays nested far deeper than any stack holds, as a hostile file may.
const std::string deeplyNestedOutput =
    R"([{"outputs": [)" + std::string(300000, '[') + std::string(300000, ']') + "]}]";

// Render numbers in the messages count from 0, so the bad size in the third render of "sizeZero"
// is reported as render 2. Defaults are checked even when the render list is empty, and they can
// cause a conflict: a pose from the defaults clashes with a render's own motion. The last prefix
// rows spell one path in different ways, such as out/a and out//a, and must still count as
// repeats.
INSTANTIATE_TEST_SUITE_P(
    RenderJob, BadJobs,
    testing::Values(
        BadJob{"syntax", R"({"renders": [{"prefix": "a",}]})", "not JSON: parse error at line 1"},
        BadJob{"numberBeyondADouble", R"([{"size": [1e400, 10]}])", "not JSON: number overflow parsing '1e400'"},
        BadJob{"deeplyNested", deeplyNestedOutput.c_str(), "arrays and objects nested more than 100 deep"},
        BadJob{"notAList", R"({"renders": {"prefix": "a"}})", "renders: must be a list"},
        BadJob{"unknownTopField", R"({"render": []})", "unknown field \"render\""},
        BadJob{"renderNotObject", R"([{}, 3])", "render 1: must be an object"},
        BadJob{"unknownField", R"([{}, {"colour": 1}])", "render 1: colour: unknown field"},
        BadJob{"unknownOutput", R"([{"outputs": ["color", "depths"]}])",
               "render 0: outputs: unknown output \"depths\""},
        BadJob{"noOutputs", R"([{"outputs": []}])", "render 0: outputs: must be a non-empty list"},
        BadJob{"sizeZero", R"([{}, {}, {"size": [0, 10]}])",
               "render 2: size: must be [width, height], whole numbers from 1 to 4096"},
        BadJob{"sizeTooLarge", R"([{"size": [4097, 10]}])", "render 0: size:"},
        BadJob{"sizeFraction", R"([{"size": [10.5, 10]}])", "render 0: size:"},
        BadJob{"sizeOneNumber", R"([{"size": [10]}])", "render 0: size:"},
        BadJob{"missingModel", R"([{"model": "none.bin"}])", "render 0: model: "},
        BadJob{"missingPose", R"([{}, {"pose": "none.txt"}])", "render 1: pose: "},
        BadJob{"poseFolder", R"([{"pose": "out"}])", "render 0: pose: "},
        BadJob{"defaultsMissingModel", R"({"defaults": {"model": "none.bin"}, "renders": []})", "defaults: model: "},
        BadJob{"defaultsPrefix", R"({"defaults": {"prefix": "x"}, "renders": []})", "defaults: prefix: unknown field"},
        BadJob{"motionNotACapture", R"([{"motion": "walk.bvh", "time": 1.5}])", "render 0: motion: "},
        BadJob{"missingMotion", R"([{"motion": "run.bvh"}])", "render 0: motion: "},
        BadJob{"poseAndMotion", R"({"defaults": {"pose": "wave.txt"}, "renders": [{"motion": "good.bvh"}]})",
               "render 0: motion: a render takes its pose from a pose file or from a motion, not both"},
        BadJob{"fitNotKeypoints", R"([{"fit": "wave.txt"}])", "render 0: fit: "},
        BadJob{"fitAndPose", R"({"defaults": {"pose": "wave.txt"}, "renders": [{"fit": "wave.txt"}]})",
               "render 0: fit: a render takes its pose from a keypoint fit, a pose file or a motion, one of them"},
        BadJob{"personWithoutFit", R"([{"person": 1}])", "render 0: person: needs a fit"},
        BadJob{"personFraction", R"([{"fit": "wave.txt", "person": 1.5}])", "render 0: person: must be a whole number"},
        BadJob{"timeWithoutMotion", R"([{"time": 1.5}])", "render 0: time: needs a motion"},
        BadJob{"fovTooWide", R"([{"camera": {"fov": 180}}])", "render 0: camera.fov: must be a number from 1 to 179"},
        BadJob{"yawNotNumber", R"([{"camera": {"yaw": "left"}}])", "render 0: camera.yaw: must be a number"},
        BadJob{"orbitNotBoolean", R"([{"camera": {"orbitCharacter": 1}}])",
               "render 0: camera.orbitCharacter: must be true or false"},
        BadJob{"unknownCameraField", R"([{"camera": {"roll": 3}}])", "render 0: camera.roll: unknown field"},
        BadJob{"modelAndModels", R"([{"model": "other.glb", "models": [{"model": "other.glb"}]}])",
               "render 0: models: a render takes models or its own model, not both"},
        BadJob{"modelsEmpty", R"([{"models": []}])", "render 0: models: must be a non-empty list"},
        BadJob{"modelsEntryWithoutModel", R"([{"models": [{"model": "other.glb"}, {"heading": 90}]}])",
               "render 0: models[1].model: missing"},
        BadJob{"modelsEntryMissingFile", R"([{}, {"models": [{"model": "none.glb"}]}])", "render 1: models[0].model: "},
        BadJob{"modelsEntryPosition", R"([{"models": [{"model": "other.glb", "position": [1, 2]}]}])",
               "render 0: models[0].position: must be [x, y, z]"},
        BadJob{"modelsEntryHeading", R"([{"models": [{"model": "other.glb", "heading": "left"}]}])",
               "render 0: models[0].heading: must be a number"},
        BadJob{"modelsEntryUnknownField", R"([{"models": [{"model": "other.glb", "scale": 2}]}])",
               "render 0: models[0].scale: unknown field"},
        BadJob{"modelsEntryPoseAndMotion",
               R"([{"models": [{"model": "other.glb", "pose": "wave.txt", "motion": "good.bvh"}]}])",
               "render 0: models[0].motion: a model takes its pose from a pose file or from a motion, not both"},
        BadJob{"modelsWithTheDefaultsPose",
               R"({"defaults": {"pose": "wave.txt"}, "renders": [{"models": [{"model": "other.glb"}]}]})",
               "render 0: models: each of the models takes its own pose or motion"},
        BadJob{"prefixFolderMissing", R"([{"prefix": "nowhere/a"}])", "render 0: prefix: the folder"},
        BadJob{"prefixIsFolder", R"([{"prefix": "out/"}])", "render 0: prefix: must name files"},
        BadJob{"prefixRepeated", R"([{"prefix": "out/a"}, {"prefix": "out/a"}])", "render 1: prefix: "},
        BadJob{"prefixWithADoubleSlash", R"([{"prefix": "out/a"}, {"prefix": "out/b"}, {"prefix": "out//a"}])",
               "render 2: prefix: "},
        BadJob{"prefixThroughDot", R"([{"prefix": "./out/a"}, {"prefix": "out/./a"}])", "render 1: prefix: "},
        BadJob{"prefixThroughParent", R"([{"prefix": "out/a"}, {"prefix": "out/../out/a"}])",
               "names the files of an earlier render (render 0)"}),
    [](const testing::TestParamInfo<BadJob>& param) { return std::string(param.param.name); });

// The index and count are compared only for valid rows; in refused rows they are fillers.
struct ShardCase {
  const char* text;
  bool valid;
  int index;
  int count;
};

TEST(RenderShard, TakesKOfNAndRefusesEverythingElse) {
  // K runs from 0 to N-1 and N from 1 to 1000000, so 2/3 is the last shard of three and 3/3 is
  // refused.
  const ShardCase cases[] = {{"0/1", true, 0, 1},  {"2/3", true, 2, 3},       {"0/1000000", true, 0, 1000000},
                             {"3/3", false, 0, 0}, {"0/0", false, 0, 0},      {"-1/3", false, 0, 0},
                             {"1", false, 0, 0},   {"a/3", false, 0, 0},      {"1/3/4", false, 0, 0},
                             {"/3", false, 0, 0},  {"0/1000001", false, 0, 0}};
  for (const ShardCase& c : cases) {
    RenderShard shard;
    std::string error;
    EXPECT_EQ(parseRenderShard(c.text, shard, error), c.valid) << c.text;
    if (!c.valid) {
      EXPECT_NE(error.find("--shard"), std::string::npos) << c.text;
      continue;
    }
    EXPECT_EQ(shard.index, c.index);
    EXPECT_EQ(shard.count, c.count);
  }
}

TEST(RenderShard, TakesAWorkerCountFromOneTo1024) {
  const struct {
    const char* text;
    int count;  // 0: refused
  } cases[] = {{"1", 1}, {"16", 16}, {"1024", 1024}, {"0", 0}, {"1025", 0}, {"-2", 0}, {"two", 0}, {"", 0}};
  for (const auto& c : cases) {
    // 7 is not a count in the table, so finding it afterwards proves that a refused text left the
    // caller's value alone.
    int count = 7;
    std::string error;
    EXPECT_EQ(parseWorkerCount(c.text, count, error), c.count != 0) << c.text;
    EXPECT_EQ(count, c.count != 0 ? c.count : 7) << c.text;
    if (c.count == 0) {
      EXPECT_NE(error.find("--jobs"), std::string::npos) << c.text;
    }
  }
}

TEST(RenderShard, NShardsHoldEveryRenderExactlyOnce) {
  for (int count = 1; count <= 4; ++count) {
    // 11 renders do not divide evenly by 2, 3 or 4, so those splits have shards of unequal size
    // and a render lost or held twice at the end would show.
    for (size_t render = 0; render < 11; ++render) {
      int holders = 0;
      for (int index = 0; index < count; ++index) holders += RenderShard{index, count}.holds(render) ? 1 : 0;
      EXPECT_EQ(holders, 1) << render << " of " << count;
    }
  }
  // Fixes which shard holds a render, not just that one does: 4 leaves remainder 1 when divided by
  // 3, and 5 leaves 2. The extra parentheses keep the macro from splitting its argument at the
  // comma inside the braces.
  EXPECT_TRUE((RenderShard{1, 3}.holds(4)));
  EXPECT_FALSE((RenderShard{1, 3}.holds(5)));
}

}  // namespace
