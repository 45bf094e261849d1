// A glTF model opened as the program opens it (the archive of its skeleton alone, its own
// triangles skinned) is the character that the whole archive import and its skin make: the same
// bones, names, lengths, rest and start pose, the same skin, and the same exported file, byte
// for byte.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "gltf/GltfExport.h"
#include "gltf/GltfImport.h"
#include "gltf/SkinnedImport.h"
#include "model/Model.h"
#include "model/SceneBuild.h"
#include "model/SkinnedMesh.h"
#include "support/GltfTestModels.h"
#include "support/TestFiles.h"
#include "tools/SampleCharacter.h"

namespace fs = std::filesystem;

namespace {

// The bone that writeSampleExport bends before saving and that the test bends again before its
// second export, so the posed case puts a new turn on top of the one its file was saved with.
constexpr int leftForearm = 12;

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  // The stream is a temporary destroyed at the end of this statement, so the file is flushed and
  // closed before the caller opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The tests' humanoid with those options, as a .glb at path.
void writeHumanoid(const fs::path& path, const gltftest::NameStyle& names, const gltftest::ModelOptions& options) {
  writeBytes(path, gltftest::glbBytes(gltftest::humanoidModel(gltftest::humanoid(names), options)));
}

// The sample character exported at path, its left forearm bent first when posed: the
// program's own export, whose nodes give their rest orientations and the pose it was saved in.
void writeSampleExport(const fs::path& path, bool posed) {
  // The same archive bytes serve twice: the model is built from them, and the exporter is given
  // them beside that model.
  std::vector<Model> models;
  std::string error;
  const std::vector<uint8_t> archive = writeArchive(sampleCharacter());
  ASSERT_TRUE(buildSceneModel(models, archive, error)) << error;
  if (posed) {
    Bone& forearm = models[0].bone(leftForearm);
    // The angle is in radians, so 0.9 is a bend of about 52 degrees.
    forearm.orientation = forearm.orientation * Quaternion::axisAngle({1.0, 0.0, 0.0}, 0.9);
  }
  ASSERT_TRUE(exportGltfFile(models[0], archive, path.string(), defaultExportScale, error)) << error;
}

// One input file and the way to make it. SetUp calls write with the full path in a fresh folder.
// The name becomes the test's suffix, so it must be unique and hold only letters, digits and
// underscores, as GoogleTest requires.
struct OpenCase {
  const char* name;
  const char* file;  // the model's name in the test's folder
  std::function<void(const fs::path&)> write;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OpenCase. Without it a failing case would be described by the raw bytes of the struct.
void PrintTo(const OpenCase& openCase, std::ostream* out) { *out << openCase.name; }

// One way of opening: its archive, report and skin, and the character built of them as the
// program builds it at start-up.
struct Opened {
  std::vector<uint8_t> archive;
  ImportReport report;
  // Allocated at once, because the importers fill the mesh through a reference while attachSkin
  // later takes the shared pointer itself.
  std::shared_ptr<SkinnedMesh> skin = std::make_shared<SkinnedMesh>();
  std::vector<Model> models;
};

// Needs the archive, report and skin filled beforehand. The bones exist only once buildSceneModel
// has run, so the start pose is laid over them afterwards and the skin attached last.
void buildCharacter(Opened& opened) {
  std::string error;
  ASSERT_TRUE(buildSceneModel(opened.models, opened.archive, error)) << error;
  Model& model = opened.models.front();
  // The loop ends with the shorter list: an empty start pose leaves every bone as buildSceneModel
  // set it, and entries beyond the last bone are ignored.
  for (size_t b = 0; b < opened.report.startPose.size() && b < model.bones.size(); ++b) {
    model.bones[b].orientation = opened.report.startPose[b];
  }
  attachSkin(model, opened.skin);
}

// Parent pointers of two models point into different vectors and can't be compared, so they are
// turned into positions: a pointer to bones[11] gives 11 in either model. No parent gives -1,
// which makes two roots compare equal. The bone must be an element of this model's own vector.
int indexOf(const Model& model, const Bone* bone) {
  return bone == nullptr ? -1 : static_cast<int>(bone - model.bones.data());
}

// Compares exactly, without a tolerance. A quaternion and its negative are the same rotation but
// fail here, because both ways of opening have to arrive at the same numbers.
void expectSameQuaternion(const Quaternion& a, const Quaternion& b, const std::string& what) {
  EXPECT_EQ(a.x, b.x) << what;
  EXPECT_EQ(a.y, b.y) << what;
  EXPECT_EQ(a.z, b.z) << what;
  EXPECT_EQ(a.w, b.w) << what;
}

void expectSameCharacter(const Model& a, const Model& b) {
  // Sizes are asserted before each loop that indexes both sides, since a mismatch would read past
  // the shorter list. Single values are only expected, so one run reports every difference among
  // them.
  ASSERT_EQ(a.bones.size(), b.bones.size());
  EXPECT_TRUE(a.position.x == b.position.x && a.position.y == b.position.y && a.position.z == b.position.z);
  EXPECT_EQ(a.name, b.name);
  for (size_t i = 0; i < a.bones.size(); ++i) {
    const Bone& x = a.bones[i];
    const Bone& y = b.bones[i];
    EXPECT_EQ(x.name, y.name) << i;
    EXPECT_EQ(indexOf(a, x.parent), indexOf(b, y.parent)) << x.name;
    EXPECT_EQ(x.length, y.length) << x.name;
    EXPECT_EQ(x.scale, y.scale) << x.name;
    expectSameQuaternion(x.orientation, y.orientation, x.name + " orientation");
    expectSameQuaternion(x.restOrientation, y.restOrientation, x.name + " rest orientation");
    // Having equal parts is not enough: neither bone may hold rigid geometry of its own, so that
    // the skin is all there is to draw.
    EXPECT_TRUE(x.primitives.empty() && x.vertices.empty() && y.primitives.empty() && y.vertices.empty()) << x.name;
  }
  ASSERT_NE(a.skin, nullptr);
  ASSERT_NE(b.skin, nullptr);
  const SkinnedMesh& s = *a.skin;
  const SkinnedMesh& t = *b.skin;
  EXPECT_EQ(s.positions, t.positions);
  EXPECT_EQ(s.colors, t.colors);
  EXPECT_EQ(s.texCoords, t.texCoords);
  EXPECT_EQ(s.bones, t.bones);
  EXPECT_EQ(s.weights, t.weights);
  EXPECT_EQ(s.indices, t.indices);
  ASSERT_EQ(s.ranges.size(), t.ranges.size());
  for (size_t r = 0; r < s.ranges.size(); ++r) {
    const SkinnedRange& p = s.ranges[r];
    const SkinnedRange& q = t.ranges[r];
    EXPECT_TRUE(p.kind == q.kind && p.texture == q.texture && p.bone == q.bone && p.first == q.first &&
                p.count == q.count && p.lowest == q.lowest && p.highest == q.highest)
        << "range " << r;
  }
  ASSERT_EQ(s.textures.size(), t.textures.size());
  for (size_t i = 0; i < s.textures.size(); ++i) {
    EXPECT_TRUE(s.textures[i].image == t.textures[i].image && s.textures[i].tint == t.textures[i].tint &&
                s.textures[i].cutOut == t.textures[i].cutOut && s.textures[i].cutoff == t.textures[i].cutoff)
        << "texture " << i;
  }
  ASSERT_EQ(s.images.size(), t.images.size());
  for (size_t i = 0; i < s.images.size(); ++i) {
    EXPECT_TRUE(s.images[i].width == t.images[i].width && s.images[i].height == t.images[i].height &&
                s.images[i].rgba == t.images[i].rgba)
        << "image " << i;
  }
  ASSERT_EQ(s.restInverse.size(), t.restInverse.size());
  for (size_t i = 0; i < s.restInverse.size(); ++i) {
    EXPECT_TRUE(std::equal(std::begin(s.restInverse[i].m), std::end(s.restInverse[i].m), std::begin(t.restInverse[i].m)))
        << "rest frame " << i;
  }
}

class OpenedCharacter : public testing::TestWithParam<OpenCase> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "glilvan-opened-XXXXXX").string();
    // mkdtemp replaces the trailing X characters in place, so it needs the string's own writable
    // buffer, and the pattern holds the real folder name only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    model = dir / GetParam().file;
    GetParam().write(model);
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir;
  fs::path model;
};

// Opens one file in two ways and compares them in stages: the reports, the characters built from
// them, then the files those characters export. A difference in an early stage helps to place a
// failure in a later one.
TEST_P(OpenedCharacter, IsTheCharacterOfTheWholeImportAndExportsTheSameFile) {
  if (HasFatalFailure()) return;
  std::string error;
  Opened direct;
  ASSERT_TRUE(openGltfCharacter(model.string(), {}, direct.archive, *direct.skin, direct.report, error)) << error;
  Opened imported;
  ImportPlacement placement;
  ASSERT_TRUE(importGltf(model.string(), {}, imported.archive, imported.report, error, &placement)) << error;
  *imported.skin = skinnedMeshOf(std::move(placement));
  // What opening it skips: the archive's mesh parts and packed texture.
  EXPECT_LT(direct.archive.size(), imported.archive.size());
  EXPECT_EQ(direct.report.mappingTable, imported.report.mappingTable);
  EXPECT_EQ(direct.report.triangles, imported.report.triangles);
  // The kept count is held against the direct report's own total: opening must not drop a single
  // triangle.
  EXPECT_EQ(direct.report.trianglesKept, direct.report.triangles);
  EXPECT_EQ(direct.report.largestAngleError, imported.report.largestAngleError);
  for (size_t b = 0; b < direct.report.startPose.size(); ++b) {
    expectSameQuaternion(direct.report.startPose[b], imported.report.startPose[b], "start pose " + std::to_string(b));
  }
  buildCharacter(direct);
  buildCharacter(imported);
  // A failed assertion in buildCharacter returns only from that function, so it has to be looked
  // for here, before front() is called on a list of models that may be empty.
  if (HasFatalFailure()) return;
  expectSameCharacter(direct.models.front(), imported.models.front());
  // Exported as it opens and bent at the elbow, each with the archive it was built from.
  for (const bool bent : {false, true}) {
    // The unbent round has to come first, because the bend changes the models in place and nothing
    // turns them back.
    const std::string name = bent ? "bent" : "opened";
    for (Opened* opened : {&direct, &imported}) {
      Model& character = opened->models.front();
      if (bent) {
        Bone& forearm = character.bone(leftForearm);
        forearm.orientation = forearm.orientation * Quaternion::axisAngle({0.0, 1.0, 0.0}, 0.7);
      }
      const fs::path out = dir / (name + (opened == &direct ? "-direct.glb" : "-imported.glb"));
      ASSERT_TRUE(exportGltfFile(character, opened->archive, out.string(), defaultExportScale, error)) << error;
    }
    const std::string directFile = readWholeFile(dir / (name + "-direct.glb"));
    // Two empty files would compare equal, so the content is checked before the comparison.
    EXPECT_FALSE(directFile.empty());
    // Compared inside EXPECT_TRUE so that a mismatch prints the round's name and not two whole
    // binary files.
    EXPECT_TRUE(directFile == readWholeFile(dir / (name + "-imported.glb"))) << name;
  }
}

const char* sourceDir() {
  const char* source = std::getenv("GLILVAN_SOURCE_DIR");
  // Without the variable, the data file is looked for relative to the working directory, which
  // then has to be the source tree's root.
  return source != nullptr ? source : ".";
}

INSTANTIATE_TEST_SUITE_P(
    Models, OpenedCharacter,
    testing::Values(OpenCase{"SuiteHumanoid", "suite_humanoid.glb",
                             [](const fs::path& path) {
                               fs::copy_file(fs::path(sourceDir()) / "tests/gltf/data/suite_humanoid.glb", path);
                             }},
                    OpenCase{"SkinnedPaintedCutOuts", "painted.glb",
                             [](const fs::path& path) {
                               gltftest::ModelOptions options;
                               options.textured = true;
                               options.painted = true;
                               options.blendedLeftArm = true;
                               writeHumanoid(path, gltftest::mixamoNames, options);
                             }},
                    OpenCase{"MeshesParentedToBones", "parented.glb",
                             [](const fs::path& path) {
                               gltftest::ModelOptions options;
                               // With skinned off the same comparison still applies:
                               // expectSameCharacter demands a skin and bones without geometry for
                               // this file too.
                               options.skinned = false;
                               options.meshNodes = true;
                               options.textured = true;
                               writeHumanoid(path, gltftest::blenderNames, options);
                             }},
                    OpenCase{"OwnExport", "own.glb", [](const fs::path& path) { writeSampleExport(path, false); }},
                    OpenCase{"OwnPosedExportAsJson", "posed.gltf",
                             [](const fs::path& path) { writeSampleExport(path, true); }}),
    [](const testing::TestParamInfo<OpenCase>& openCase) { return std::string(openCase.param.name); });

}  // namespace
