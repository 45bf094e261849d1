/*
 * Runs the ilvan-archive program as a child process in a temporary directory and judges it from
 * outside: exit status, standard error, the names left in the directory and the glTF files it
 * writes. SetUp fills that directory with inputs and, while writing raise.bvh, also records the
 * motion in keys, which the animation test later compares with what it reads back. Written files
 * go through the glTF validator first and are then loaded with tinygltf for the detailed checks.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <tiny_gltf.h>

#include "archive/ArchiveWriter.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "motion/BvhWrite.h"
#include "support/GltfValidator.h"
#include "tools/SampleCharacter.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so a lost log shows up as a failed text
// match and not as an error here.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary stream closes at the end of the statement, so the whole text is on disk before a
// child process looks for it.
void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// ilvan-archive export of this build tree, run in a fresh directory holding the sample
// archive, a damaged copy of it and a pose file.
class ExportCommand : public testing::Test {
 protected:
  // A failed ASSERT here ends SetUp, and GoogleTest then skips the test body, so no test runs with
  // half of its input files.
  void SetUp() override {
    const char* build = std::getenv("GLILVAN_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "GLILVAN_BUILD_DIR names the build tree";
    program = std::string(build) + "/ilvan-archive";
    std::string pattern = (fs::temp_directory_path() / "glilvan-export-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside the buffer it is given, so pattern must be writable and
    // holds the real name only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    const std::vector<uint8_t> bytes = writeArchive(sampleCharacter());
    const std::string archive(bytes.begin(), bytes.end());
    writeText(dir / "ilvan2.bin", archive);
    writeText(dir / "damaged.bin", archive.substr(0, archive.size() / 2));
    // Each line is x y z w and a bone name. The head gets a 30 degree turn about x (sin 15° =
    // 0.258819, cos 15° = 0.965926); l_hand gets a quaternion of length 2, to show that the export
    // normalises.
    writeText(dir / "Ilvan.txt", "0.258819 0 0 0.965926 head\n0 0 0 2 l_hand\n");
    // This call also fills keys, which the animation test needs as its expected values.
    writeText(dir / "raise.bvh", raisedArmMotion(bytes));
    // The hierarchy is well formed but has a single joint, so the refusal comes from matching
    // joints to bones and not from parsing.
    writeText(dir / "legless.bvh",
              "HIERARCHY\nROOT Hips\n{\nOFFSET 0 0 0\nCHANNELS 3 Zrotation Xrotation Yrotation\nEnd Site\n{\nOFFSET 0 1 0\n}\n}\n"
              "MOTION\nFrames: 1\nFrame Time: 0.1\n0 0 0\n");
    // A directory under an output's name makes opening it as a file fail.
    fs::create_directories(dir / "taken.glb");
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the program in dir; returns its exit status, with its standard error in err.
  int run(const std::string& arguments, std::string& err) const {
    // The cd affects only the child shell and lets the arguments use bare file names. The program
    // is started after it, so GLILVAN_BUILD_DIR has to be an absolute path. The arguments stay
    // unquoted for the shell to split.
    const std::string command = "cd '" + dir.string() + "' && '" + program + "' " + arguments + " >out.log 2>err.log";
    const int raw = std::system(command.c_str());
    err = readText(dir / "err.log");
    // The logs must go before the caller lists the directory, or entries() would count them as
    // files left by the command.
    fs::remove(dir / "out.log");
    fs::remove(dir / "err.log");
    // A shell that did not exit normally gives -1, which matches none of the expected statuses.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  // Looks into subdirectories too, so a file dropped inside taken.glb is noticed. Sorting is
  // needed because directory iteration has no fixed order.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      names.push_back(fs::relative(entry.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The sample's own motion: at rest at 0 s, the left upper arm turned up by a half turn at 1 s.
  std::string raisedArmMotion(const std::vector<uint8_t>& bytes) {
    std::vector<Model> models;
    std::string error;
    EXPECT_TRUE(buildSceneModel(models, bytes, error)) << error;
    Model& model = models[0];
    std::vector<Quaternion> pose;
    for (const Bone& bone : model.bones) pose.push_back(bone.orientation);
    setKey(keys, 0.0, pose, model.position);
    // Multiplying on the left applies the turn after the bone's own orientation, in the frame the
    // bone hangs in.
    const Quaternion raised = Quaternion::axisAngle({1, 0, 0}, 3.0) * pose[11];
    pose[11] = raised;
    setKey(keys, 1.0, pose, {5.0, 0.0, 0.0});
    return bvhText(model, keys);
  }

  std::string program;
  fs::path dir;
  // Orientations lie key after key, 32 bones to a key: bone 11 of the second key is at 1 * 32 + 11
  // = 43.
  PoseKeys keys;
};

TEST_F(ExportCommand, RefusalsSayWhyAndLeaveNoFileBehind) {
  const struct {
    const char* arguments;
    // 1 where a file cannot be read, used or written, 2 where the command line itself is wrong.
    int status;
    const char* error;
  } cases[] = {
      {"export damaged.bin out.glb", 1, "damaged.bin: "},
      {"export missing.bin out.glb", 1, "missing.bin"},
      {"export --pose missing.txt ilvan2.bin out.glb", 1, "missing.txt"},
      {"export --pose taken.glb ilvan2.bin out.glb", 1, "taken.glb"},
      {"export ilvan2.bin missing/out.glb", 1, "missing/out.glb: cannot create the file: No such file or directory"},
      {"export ilvan2.bin taken.glb", 1, "taken.glb: Is a directory"},
      {"export ilvan2.bin out.obj", 2, "OUT must end in .glb (binary) or .gltf (JSON)"},
      {"export --scale 0 ilvan2.bin out.glb", 2, "--scale must be a positive number"},
      {"export --scale nan ilvan2.bin out.glb", 2, "--scale must be a positive number"},
      {"export --scale 1x ilvan2.bin out.glb", 2, "--scale must be a positive number"},
      {"export --pose", 2, "--pose needs a value"},
      {"export --bogus ilvan2.bin out.glb", 2, "unknown option --bogus"},
      {"export ilvan2.bin", 2, "usage: "},
      {"export --motion missing.bvh ilvan2.bin out.glb", 1, "missing.bvh"},
      {"export --motion legless.bvh ilvan2.bin out.glb", 1,
       "legless.bvh: the capture's hierarchy: no joints found for"},
      {"export --map map.txt ilvan2.bin out.glb", 2, "--map needs --motion"},
      {"export --pose Ilvan.txt --motion raise.bvh ilvan2.bin out.glb", 2, "--pose and --motion cannot go together"},
  };
  // The names SetUp created are the baseline for each case; a partial output or temporary file
  // would add one.
  const std::vector<std::string> before = entries();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    std::string err;
    EXPECT_EQ(run(c.arguments, err), c.status);
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
    EXPECT_EQ(entries(), before);
  }
}

TEST_F(ExportCommand, WritesTheBindPoseOrThePoseFileAsValidGltf) {
  std::string err;
  ASSERT_EQ(run("export ilvan2.bin bind.glb", err), 0) << err;
  ASSERT_EQ(run("export --pose Ilvan.txt --scale 1 ilvan2.bin posed.gltf", err), 0) << err;
  // An upper-case ending is accepted as well.
  ASSERT_EQ(run("export --pose Ilvan.txt ilvan2.bin posed.GLB", err), 0) << err;
  std::string report;
  EXPECT_TRUE(
      validateGltfFiles({(dir / "bind.glb").string(), (dir / "posed.gltf").string(), (dir / "posed.GLB").string()},
                        report))
      << report;

  tinygltf::TinyGLTF loader;
  tinygltf::Model bind;
  tinygltf::Model posed;
  std::string error;
  std::string warning;
  ASSERT_TRUE(loader.LoadBinaryFromFile(&bind, &error, &warning, (dir / "bind.glb").string())) << error;
  ASSERT_TRUE(loader.LoadASCIIFromFile(&posed, &error, &warning, (dir / "posed.gltf").string())) << error;
  // Node 0 is the root that carries the scale: 0.01 without --scale. The bones start at node 1.
  EXPECT_EQ(bind.nodes[0].scale, (std::vector<double>{0.01, 0.01, 0.01}));
  EXPECT_EQ(posed.nodes[0].scale, (std::vector<double>{1.0, 1.0, 1.0}));
  ASSERT_EQ(posed.nodes.size(), bind.nodes.size());
  for (size_t i = 1; i < posed.nodes.size(); ++i) {
    SCOPED_TRACE(posed.nodes[i].name);
    const std::vector<double>& rotation = posed.nodes[i].rotation;
    if (posed.nodes[i].name == "head") {
      EXPECT_NEAR(rotation[0], 0.258819, 1e-6);
      EXPECT_NEAR(rotation[3], 0.965926, 1e-6);
    } else if (posed.nodes[i].name == "l_hand") {
      // The pose file's (0, 0, 0, 2) is written as the unit rotation it turns the hand by.
      EXPECT_EQ(rotation, (std::vector<double>{0.0, 0.0, 0.0, 1.0}));
    } else {
      // Bones the pose file does not name keep their bind rotation, number for number.
      EXPECT_EQ(rotation, bind.nodes[i].rotation);
    }
  }
}

}  // namespace

namespace {

// The motion becomes one animation: a rotation channel per bone and the root's translation, at
// the keys' times, with the keys' rotations; the nodes show the first key's pose.
TEST_F(ExportCommand, WritesAMotionAsOneValidAnimation) {
  std::string err;
  ASSERT_EQ(run("export --motion raise.bvh ilvan2.bin moving.glb", err), 0) << err;
  ASSERT_EQ(run("export --motion raise.bvh ilvan2.bin moving.gltf", err), 0) << err;
  std::string report;
  EXPECT_TRUE(validateGltfFiles({(dir / "moving.glb").string(), (dir / "moving.gltf").string()}, report)) << report;

  tinygltf::TinyGLTF loader;
  tinygltf::Model document;
  std::string error;
  std::string warning;
  ASSERT_TRUE(loader.LoadBinaryFromFile(&document, &error, &warning, (dir / "moving.glb").string())) << error;
  ASSERT_EQ(document.animations.size(), 1u);
  const tinygltf::Animation& animation = document.animations[0];
  // One rotation channel for each of the 32 bones and one translation channel for the root.
  ASSERT_EQ(animation.channels.size(), 33u);
  const auto floats = [&](int accessorIndex) {
    const tinygltf::Accessor& accessor = document.accessors[static_cast<size_t>(accessorIndex)];
    const tinygltf::BufferView& view = document.bufferViews[static_cast<size_t>(accessor.bufferView)];
    const auto* data =
        reinterpret_cast<const float*>(document.buffers[0].data.data() + view.byteOffset + accessor.byteOffset);
    const size_t components = accessor.type == TINYGLTF_TYPE_SCALAR ? 1 : accessor.type == TINYGLTF_TYPE_VEC3 ? 3 : 4;
    return std::vector<float>(data, data + accessor.count * components);
  };
  for (const tinygltf::AnimationChannel& channel : animation.channels) {
    const tinygltf::AnimationSampler& sampler = animation.samplers[static_cast<size_t>(channel.sampler)];
    EXPECT_EQ(sampler.interpolation, "LINEAR");
    EXPECT_EQ(floats(sampler.input), (std::vector<float>{0.0f, 1.0f}));
    const std::vector<float> values = floats(sampler.output);
    // Node 0 is the scaled root, so node n shows bone n - 1.
    const size_t bone = static_cast<size_t>(channel.target_node - 1);
    SCOPED_TRACE(document.nodes[static_cast<size_t>(channel.target_node)].name);
    if (channel.target_path == "translation") {
      EXPECT_EQ(bone, 0u);
      // Three floats per key, so values[3] is x at the second key, where the motion moved the root
      // to 5.
      EXPECT_NEAR(values[3], 5.0f, 1e-5);
      continue;
    }
    ASSERT_EQ(channel.target_path, "rotation");
    for (size_t key = 0; key < 2; ++key) {
      const KeyOrientation& want = keys.orientations[key * 32 + bone];
      // q and -q are the same rotation, so the sign is aligned first. Wanting x 0.6, w 0.8 and
      // reading -0.6, -0.8 gives -0.64 - 0.36 = -1, hence sign -1 and a match.
      const float sign = values[key * 4 + 3] * want.w + values[key * 4] * want.x < 0.0f ? -1.0f : 1.0f;
      EXPECT_NEAR(values[key * 4 + 0], sign * want.x, 1e-5);
      EXPECT_NEAR(values[key * 4 + 3], sign * want.w, 1e-5);
    }
    const std::vector<double>& still = document.nodes[static_cast<size_t>(channel.target_node)].rotation;
    // values[3] is w of the first key; absolute values are compared because either sign is right.
    EXPECT_NEAR(std::fabs(still[3]), std::fabs(values[3]), 1e-6);
  }
}

}  // namespace
