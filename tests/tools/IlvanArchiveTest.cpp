/*
 * Runs the ilvan-archive program as a child process and checks its exit status, its two output
 * streams and the files it leaves. The fixture gives each test a temporary directory; write() puts
 * input files there, and run() starts the program through the shell and collects what it printed.
 * Several tests also build or decode the same archive bytes in this process and compare the
 * program's answer with that. The statuses expected are 0 for success, 1 for an input or output
 * file that cannot be used, and 2 for bad arguments.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "model/Model.h"
#include "model/ModelArchive.h"
#include "model/SceneBuild.h"
#include "model/TestArchives.h"
#include "model/TextureDecode.h"
#include "support/GltfTestModels.h"
#include "support/HandsCharacter.h"

namespace {

using nlohmann::json;

struct ToolRun {
  // Stays -1 for a command that did not exit normally, which matches none of the statuses the
  // tests expect.
  int status = -1;
  std::string out;
  std::string err;
};

// A file that cannot be opened gives "", the same as an empty one.
std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Wraps text in single quotes so that the shell passes it on unchanged. A single quote inside
// closes the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string q = "'";
  for (const char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs ilvan-archive of this build tree in a fresh directory of its own.
struct IlvanArchive : testing::Test {
  std::filesystem::path dir;
  std::string program;

  // Without GLILVAN_BUILD_DIR the program is looked for one level above the working directory, so
  // the tests then depend on where they are started. A program that is not there skips the test
  // instead of failing it.
  void SetUp() override {
    const char* build = std::getenv("GLILVAN_BUILD_DIR");
    program = build != nullptr ? std::string(build) + "/ilvan-archive" : "../ilvan-archive";
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "ilvan-archive is not built";
    std::string pattern = (std::filesystem::temp_directory_path() / "glilvan-tool-XXXXXX").string();
    // mkdtemp overwrites the X's in place, which is why the pattern is a modifiable string. The
    // directory is taken over into dir only once it exists.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    // TearDown also runs after a skipped or failed SetUp, when dir is still empty and there is
    // nothing to remove. The error code keeps a failed removal from throwing.
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }

  // The stream is a temporary, so it is flushed and closed at the end of its statement, before a
  // test hands the returned path to the program.
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // Both streams go to files named "out" and "err" in dir, which each run overwrites; a test must
  // not use these names for its own files. The result holds copies of the text, so earlier results
  // survive later runs.
  ToolRun run(const std::vector<std::string>& args) const {
    std::string command = quoted(program);
    for (const std::string& arg : args) command += " " + quoted(arg);
    command += " >" + quoted((dir / "out").string()) + " 2>" + quoted((dir / "err").string());
    ToolRun result;
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, not the exit code, so the code has to be extracted from
    // it.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = readText(dir / "out");
    result.err = readText(dir / "err");
    return result;
  }
};

// The reference points into the caller's vector, which must outlive it and not grow meanwhile. If
// the build leaves no model, at(0) throws after the reason has been recorded.
Model& builtModel(std::vector<Model>& models, const std::vector<uint8_t>& bytes) {
  std::string error;
  EXPECT_TRUE(buildSceneModel(models, bytes, error)) << error;
  return models.at(0);
}

TEST_F(IlvanArchive, InspectPrintsTheBuiltModelWithExactNumbers) {
  const std::vector<uint8_t> bytes = writeArchive(testarchives::smallCharacter());
  const ToolRun r = run({"inspect", write("small.bin", bytes)});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const json j = json::parse(r.out);
  std::vector<Model> models;
  const Model& model = builtModel(models, bytes);
  EXPECT_EQ(j["name"], "Ilvan");
  EXPECT_EQ(j["textures"], json({{"count", 2}, {"width", 8}, {"height", 4}}));
  // The scales are one over the texture's size: 1/8 = 0.125 across and 1/4 = 0.25 down.
  EXPECT_EQ(j["uScale"].get<double>(), 0.125);
  EXPECT_EQ(j["vScale"].get<double>(), 0.25);
  ASSERT_EQ(j["bones"].size(), 4u);
  const json& root = j["bones"][0];
  EXPECT_EQ(root["index"], 0);
  EXPECT_EQ(root["name"], "root");
  EXPECT_TRUE(root["parent"].is_null());
  EXPECT_EQ(root["children"], json({1, 3}));
  const json& hip = j["bones"][1];
  EXPECT_EQ(hip["name"], "hip");
  EXPECT_EQ(hip["parent"], 0);
  EXPECT_EQ(hip["length"].get<double>(), 30.0);
  EXPECT_EQ(hip["scale"].get<double>(), 1.0);
  EXPECT_EQ(hip["vertices"], 4);
  // Counts primitives by their code; the four kinds here add up to the four primitives that the
  // --primitives test lists for this bone.
  EXPECT_EQ(hip["primitives"], json({{"0", 1}, {"2", 1}, {"8", 1}, {"x", 1}}));
  EXPECT_FALSE(hip.contains("mesh"));
  // A parent may come after its child: bone 2 hangs from bone 3, which is itself a child of the
  // root.
  EXPECT_EQ(j["bones"][2]["parent"], 3);
  EXPECT_EQ(j["bones"][2]["length"].get<double>(), -5.0);
  for (int i = 0; i < 4; ++i) {
    const Bone& b = model.bone(i);
    const Quaternion world = b.worldOrientation();
    const json& bone = j["bones"][static_cast<size_t>(i)];
    // Compared without a tolerance, so the printed numbers must have enough digits to read back as
    // exactly the values built in this process.
    EXPECT_EQ(bone["orientation"], json({b.orientation.x, b.orientation.y, b.orientation.z, b.orientation.w})) << i;
    EXPECT_EQ(bone["worldOrientation"], json({world.x, world.y, world.z, world.w})) << i;
  }
}

// Bones from 32 on show their role and joint offset; the first 32 show neither.
TEST_F(IlvanArchive, InspectShowsTheExtraBonesRolesAndJointOffsets) {
  const ToolRun r = run({"inspect", write("hands.bin", writeArchive(handsCharacter()))});
  ASSERT_EQ(r.status, 0) << r.err;
  const json j = json::parse(r.out);
  ASSERT_EQ(j["bones"].size(), 62u);
  // This is bone 32 + 15 + 12 + 0 = 59, the first joint of the right pinky. Its x offset is 5 * (4
  // - 2) = 10 and its z offset, 46, is the length of the hand it hangs from, bone 18.
  const json& pinky = j["bones"][handsCharacterFinger(1, 4, 0)];
  EXPECT_EQ(pinky["name"], "r_pinky1");
  EXPECT_EQ(pinky["role"], "r_pinky1");
  EXPECT_EQ(pinky["parent"], 18);
  EXPECT_EQ(pinky["jointOffset"], json({10.0, 0.0, 46.0}));
  EXPECT_EQ(pinky["vertices"], 8);
  EXPECT_FALSE(j["bones"][18].contains("role"));
  EXPECT_FALSE(j["bones"][18].contains("jointOffset"));
}

TEST_F(IlvanArchive, InspectWithPrimitivesAddsEachBonesMesh) {
  const ToolRun r = run({"inspect", "--primitives", write("small.bin", writeArchive(testarchives::smallCharacter()))});
  ASSERT_EQ(r.status, 0) << r.err;
  const json j = json::parse(r.out);
  // A bone without geometry still gets a mesh entry, with both lists empty.
  EXPECT_EQ(j["bones"][0]["mesh"], json({{"vertices", json::array()}, {"primitives", json::array()}}));
  const json& mesh = j["bones"][1]["mesh"];
  EXPECT_EQ(mesh["vertices"], json({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}));
  ASSERT_EQ(mesh["primitives"].size(), 4u);
  // Offsets count 8 per vertex, so 0, 8, 16 are vertices 0, 1 and 2. A triangle keeps the unused
  // fourth offset, as 0, but lists three colours.
  EXPECT_EQ(mesh["primitives"][0], json({{"code", "0"},
                                         {"vertexOffsets", {0, 8, 16, 0}},
                                         {"colors", {{255, 128, 0}, {255, 128, 0}, {255, 128, 0}}}}));
  EXPECT_EQ(mesh["primitives"][1]["colors"].size(), 4u);  // a quad has four corners
  EXPECT_EQ(mesh["primitives"][2]["code"], "2");
  EXPECT_EQ(mesh["primitives"][3], json({{"code", "x"},
                                         {"vertexOffsets", {0, 8, 24, 0}},
                                         {"texturePage", 0x3F},
                                         {"texCoords", {{0, 0}, {7, 0}, {0, 2}}}}));
}

TEST_F(IlvanArchive, DamagedAndMissingArchivesAreRefusedWithTheReason) {
  ArchiveLayout layout;
  std::vector<uint8_t> bytes = writeArchive(testarchives::smallCharacter(), layout);
  // Overwrites the parent index of bone 2. With four bones the valid range is 0..3, so 40 must be
  // refused, and both commands must give the same message because they depend on the same archive
  // check.
  bytes[layout.boneRecords[2]] = 40;
  const std::string damaged = write("damaged.bin", bytes);
  const std::string missing = (dir / "missing.bin").string();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"inspect", damaged},
        std::vector<std::string>{"texture", damaged, "0", (dir / "t.png").string()}}) {
    const ToolRun r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ilvan-archive: " + damaged + ": section 0, bone 2: parent index 40 is out of range (0..3)\n");
  }
  const ToolRun r = run({"inspect", missing});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ilvan-archive: cannot open " + missing + ": No such file or directory\n");
  // The texture command must fail before it creates its output.
  EXPECT_FALSE(std::filesystem::exists(dir / "t.png"));
}

// Returns no pixels when the file cannot be read. A failure to open it also leaves width and
// height as they were, so callers set them to 0 first.
std::vector<uint8_t> readPngRgba(const std::string& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
  image.format = PNG_FORMAT_RGBA;
  // The size macro depends on the format, so the format has to be set before this line.
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, top row first, which is the layout the expected
  // pixels have.
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return pixels;
}

TEST_F(IlvanArchive, TextureWritesTheImageThroughOnePaletteAsRgba) {
  const std::vector<uint8_t> bytes = writeArchive(testarchives::smallCharacter());
  const std::string archive = write("small.bin", bytes);
  for (const int palette : {0, 1}) {
    const std::string png = (dir / ("t" + std::to_string(palette) + ".png")).string();
    const ToolRun r = run({"texture", archive, std::to_string(palette), png});
    ASSERT_EQ(r.status, 0) << r.err;
    int width = 0;
    int height = 0;
    const std::vector<uint8_t> rgba = readPngRgba(png, width, height);
    int w = 0;
    int h = 0;
    std::vector<uint8_t> expected = decodeTextureImage(ModelArchive{bytes.data()}.section(95), palette, w, h);
    // The decoder gives blue first and the PNG is read back red first, so the first and third byte
    // of each pixel change places before the comparison.
    for (size_t i = 0; i < expected.size(); i += 4) std::swap(expected[i], expected[i + 2]);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 4);
    EXPECT_EQ(rgba, expected);
    // Top row first: texel (1, 0) is index 2 of the first image byte 0x21, texel (0, 3) padding.
    EXPECT_EQ(rgba[4], palette == 0 ? 2 * 8 * 2 : 0);
    // Pixel 24 is 3 * 8 + 0, the start of the bottom row, and the byte at + 3 is its alpha.
    EXPECT_EQ(rgba[4 * 24 + 3], 0);
  }
}

TEST_F(IlvanArchive, BadArgumentsGiveTheUsageAndStatus2) {
  const std::string archive = write("small.bin", writeArchive(testarchives::smallCharacter()));
  const std::string png = (dir / "t.png").string();
  struct Case {
    std::vector<std::string> args;
    std::string firstLine;
    bool usage;  // the usage lines and the pointer to --help follow
  };
  // The last two cases have well-formed arguments that do not fit the archive: "-1" is read as a
  // number, not as an option. They still end with status 2, but the message stands without the
  // usage text.
  const std::vector<Case> cases = {
      {{}, "usage: ilvan-archive sample OUT", true},
      {{"inspect"}, "usage: ilvan-archive sample OUT", true},
      {{"inspect", "--mesh", archive}, "usage: ilvan-archive sample OUT", true},
      {{"frobnicate", archive}, "usage: ilvan-archive sample OUT", true},
      {{"--help", "x"}, "usage: ilvan-archive sample OUT", true},
      {{"sample", "--hands"}, "usage: ilvan-archive sample OUT", true},
      {{"sample", "--feet", "out.bin"}, "usage: ilvan-archive sample OUT", true},
      {{"texture", archive, "two", png}, "ilvan-archive: PALETTE must be a whole number, not \"two\"", true},
      {{"texture", archive, "2", png}, "ilvan-archive: " + archive + ": palette 2 is out of range (0..1)", false},
      {{"texture", archive, "-1", png}, "ilvan-archive: " + archive + ": palette -1 is out of range (0..1)", false},
  };
  const std::string helpPointer = "\nTry 'ilvan-archive --help'.\n";
  for (const Case& c : cases) {
    const ToolRun r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.firstLine;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.firstLine);
    // The usage may follow another message, as for the palette "two", so it is searched for
    // anywhere in the text while the pointer to --help has to come last.
    const bool pointsToHelp = r.err.size() > helpPointer.size() && r.err.ends_with(helpPointer) &&
                              r.err.find("usage: ilvan-archive") != std::string::npos;
    EXPECT_EQ(pointsToHelp, c.usage) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(std::filesystem::exists(png));
}

TEST_F(IlvanArchive, SampleWritesAnArchiveThatBuilds) {
  struct Case {
    std::vector<std::string> options;
    int bones;
  };
  // Both cases write to the same path, so the second run also has to replace an existing archive.
  // The larger count is 32 body bones plus 2 * 5 * 3 = 30 finger bones.
  for (const Case& c : {Case{{}, 32}, Case{{"--hands"}, 62}}) {
    const std::string path = (dir / "ilvan2.bin").string();
    std::vector<std::string> args{"sample"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(path);
    const ToolRun r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(readArchiveFile(path, bytes, error)) << error;
    std::vector<Model> models;
    EXPECT_EQ(builtModel(models, bytes).boneCount(), c.bones);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  }
}

TEST_F(IlvanArchive, ImportWritesAnArchiveInspectAcceptsAndPrintsTheMapping) {
  const std::string model =
      write("hero.glb", gltftest::glbBytes(gltftest::humanoidModel(gltftest::humanoid(gltftest::mixamoNames), {})));
  const std::string map = (dir / "map.txt").string();
  // Lines starting with # must be skipped. The second line names a joint that matching by name
  // could find too, so the report checked below has to credit it to --map.
  std::ofstream(map) << "# the left hand, by hand\nl_hand mixamorig:LeftHand\n";
  const std::string out = (dir / "hero.bin").string();
  const ToolRun imported = run({"import", "--map", map, "--height", "300", model, out});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.out.find("l_arm_upper  mixamorig:LeftArm"), std::string::npos) << imported.out;
  EXPECT_NE(imported.out.find("l_hand       mixamorig:LeftHand               --map"), std::string::npos)
      << imported.out;
  // The model has 24 joints with one box each, and a box has 6 * 2 = 12 triangles: 24 * 12 = 288.
  EXPECT_NE(imported.out.find("triangles: 288 of 288 kept"), std::string::npos) << imported.out;
  EXPECT_NE(imported.out.find("largest rounding error"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(out + ".tmp"));
  const ToolRun inspected = run({"inspect", out});
  ASSERT_EQ(inspected.status, 0) << inspected.err;
  // The 32 bones, then the joints that stand for none of them: the head's end and the one
  // finger of each hand.
  const json bones = json::parse(inspected.out)["bones"];
  ASSERT_EQ(bones.size(), 35u);
  EXPECT_EQ(bones[32]["name"], "mixamorig:HeadTop_End");
  EXPECT_EQ(bones[33]["name"], "mixamorig:LeftHandMiddle1");
  EXPECT_EQ(bones[33]["role"], "l_middle1");
  EXPECT_EQ(bones[34]["name"], "mixamorig:RightHandMiddle1");
  EXPECT_NE(imported.out.find("l_middle1    mixamorig:LeftHandMiddle1        name"), std::string::npos) << imported.out;
}

TEST_F(IlvanArchive, ImportThatCannotUseTheModelWritesNothing) {
  // One box without skin or hierarchy offers no joints to map, so the import must stop and point
  // to --map.
  const std::string statue = write("statue.glb", gltftest::glbBytes(gltftest::singleBoxModel()));
  const std::string out = (dir / "statue.bin").string();
  const ToolRun refused = run({"import", statue, out});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("ilvan-archive: " + statue + ": no joints found for the hips"), std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("--map FILE"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(out));
  // The statue is unusable as well, yet the status is 2 and not 1: bad arguments are reported
  // ahead of a bad model.
  EXPECT_EQ(run({"import", "--height", "tall", statue, out}).status, 2);
  EXPECT_EQ(run({"import", statue}).status, 2);
}

TEST_F(IlvanArchive, ImportThatCannotWriteSaysWhyAndLeavesWhatWasThere) {
  const std::string model =
      write("hero.glb", gltftest::glbBytes(gltftest::humanoidModel(gltftest::humanoid(gltftest::mixamoNames), {})));
  const std::string missing = (dir / "missing" / "hero.bin").string();
  // The parent directory does not exist, and the import has to report that instead of creating it.
  const ToolRun refused = run({"import", model, missing});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("ilvan-archive: " + missing + ": cannot create the file"), std::string::npos)
      << refused.err;
  // A directory in OUT's place stays as it was.
  std::filesystem::create_directories(dir / "taken.bin");
  const ToolRun taken = run({"import", model, (dir / "taken.bin").string()});
  EXPECT_EQ(taken.status, 1);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "taken.bin"));
  // An empty directory shows that the archive was not put inside it under some other name.
  EXPECT_TRUE(std::filesystem::is_empty(dir / "taken.bin"));
  // Looks for temporary files left beside the outputs, whatever their full names, after both
  // failed imports.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

}  // namespace
