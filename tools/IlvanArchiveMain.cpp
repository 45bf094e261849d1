// ilvan-archive: writes the sample character, prints an archive's model as JSON, dumps its
// texture through one palette as a PNG, exports the posed model as glTF 2.0 and imports a
// rigged glTF character.

#include <cmath>
#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "gltf/GltfExport.h"
#include "gltf/GltfImport.h"
#include "gltf/SkinnedImport.h"
#include "model/ArchiveCheck.h"
#include "model/Model.h"
#include "model/ModelArchive.h"
#include "model/PoseFile.h"
#include "model/SceneBuild.h"
#include "model/SkinnedMesh.h"
#include "model/TextureDecode.h"
#include "motion/MotionExport.h"
#include "motion/MotionImport.h"
#include "os/AtomicFile.h"
#include "os/PngFile.h"
#include "os/Usage.h"
#include "posing/PoseAcrossRests.h"
#include "tools/InspectJson.h"
#include "tools/SampleCharacter.h"

namespace {

constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

constexpr const char* usageLines =
    "usage: ilvan-archive sample OUT\n"
    "       ilvan-archive sample --hands OUT\n"
    "       ilvan-archive inspect [--primitives] FILE\n"
    "       ilvan-archive texture FILE PALETTE OUT.png\n"
    "       ilvan-archive export [--pose FILE] [--scale S] [--motion FILE.bvh [--map FILE]] ARCHIVE|MODEL\n"
    "                            OUT.glb|OUT.gltf\n"
    "       ilvan-archive import [--map FILE] [--height H] MODEL OUT\n"
    "       ilvan-archive --help\n";

// Prints the usage lines and where to find help on stderr; returns the usage error status.
int usage() {
  std::fputs(os::usageErrorText("ilvan-archive", "", usageLines).c_str(), stderr);
  return exitUsage;
}

// Prints the usage lines and what each command does on stdout, as --help asks.
int help() {
  std::fputs(usageLines, stdout);
  std::fputs(
      "\n"
      "  sample   writes the sample character archive to OUT (with --hands the\n"
      "           character with five-fingered hands, 62 bones)\n"
      "  inspect  checks the archive and prints its model as JSON (with\n"
      "           --primitives every vertex and primitive)\n"
      "  texture  writes the texture as decoded through one palette as a PNG\n"
      "  export   writes the character (an archive or a glTF model), posed by FILE\n"
      "           or in its bind pose, as glTF 2.0 (S, default 0.01, scales archive\n"
      "           units); with --motion the capture, put on the character, as one\n"
      "           animation\n"
      "  import   turns a rigged glTF 2.0 humanoid into an archive and prints\n"
      "           which joint became which bone (H: the character's height)\n",
      stdout);
  return std::fflush(stdout) == 0 ? 0 : exitFailure;
}

int failure(const std::string& message, int status = exitFailure) {
  std::fprintf(stderr, "ilvan-archive: %s\n", message.c_str());
  return status;
}

// Writes bytes to path, replacing a file there only once the new one is completely written,
// so a failed or interrupted write never leaves a truncated archive behind.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  std::string reason;
  if (os::writeFileWhole(path, std::string(bytes.begin(), bytes.end()), os::ExistingFile::Replace, reason)) return true;
  error = path + ": " + reason;
  return false;
}

// Reads and checks the archive at path; on failure prints why.
bool readCheckedArchive(const std::string& path, std::vector<uint8_t>& bytes) {
  std::string error;
  if (!readArchiveFile(path, bytes, error)) {
    failure(error);
    return false;
  }
  if (!checkArchive(bytes.data(), bytes.size(), error)) {
    failure(path + ": " + error);
    return false;
  }
  return true;
}

int writeSample(const std::string& path, bool withHands) {
  ArchiveLayout layout;
  const std::vector<uint8_t> bytes = writeArchive(withHands ? sampleCharacterWithHands() : sampleCharacter(), layout);
  if (bytes.empty()) return failure(path + ": the sample character cannot be stored: " + layout.refusal);
  std::string error;
  if (!writeFile(path, bytes, error)) return failure(error);
  return 0;
}

int inspect(const std::string& path, bool withMesh) {
  std::vector<uint8_t> bytes;
  if (!readCheckedArchive(path, bytes)) return exitFailure;
  std::vector<Model> models;
  std::string error;
  if (!buildSceneModel(models, bytes, error)) return failure(path + ": " + error);
  std::printf("%s\n", inspectJson(models[0], withMesh).dump(2).c_str());
  return std::fflush(stdout) == 0 ? 0 : failure("cannot write the output");
}

bool parsePalette(std::string_view text, int& palette) {
  const char* end = text.data() + text.size();
  const std::from_chars_result result = std::from_chars(text.data(), end, palette);
  return result.ec == std::errc() && result.ptr == end;
}

int dumpTexture(const std::string& path, std::string_view paletteText, const std::string& pngPath) {
  int palette = 0;
  if (!parsePalette(paletteText, palette)) {
    failure("PALETTE must be a whole number, not \"" + std::string(paletteText) + "\"", exitUsage);
    return usage();
  }
  std::vector<uint8_t> bytes;
  if (!readCheckedArchive(path, bytes)) return exitFailure;
  const ArchiveSection section = ModelArchive{bytes.data()}.section(textureSectionIndex);
  const int paletteCount = textureSectionLayout(section).paletteCount;
  if (palette < 0 || palette >= paletteCount) {
    return failure(path + ": palette " + std::to_string(palette) + " is out of range (0.." +
                       std::to_string(paletteCount - 1) + ")",
                   exitUsage);
  }
  int width = 0;
  int height = 0;
  std::vector<uint8_t> texels = decodeTextureImage(section, palette, width, height);
  // The decoder makes blue, green, red, alpha; PNG wants red first.
  for (size_t i = 0; i < texels.size(); i += 4) std::swap(texels[i], texels[i + 2]);
  std::string error;
  if (!os::writePng(pngPath, width, height, texels.data(), error)) return failure(error);
  return 0;
}

// The arguments of export, after the word export.
struct ExportArguments {
  std::string posePath;    // empty: the bind pose
  std::string motionPath;  // empty: no animation
  std::string mapPath;     // joints of the motion given to bones; empty: none
  double scale = defaultExportScale;
  std::string archivePath;
  std::string outPath;
};

bool parseScale(const std::string& text, double& scale) {
  const char* end = text.data() + text.size();
  const std::from_chars_result result = std::from_chars(text.data(), end, scale);
  return result.ec == std::errc() && result.ptr == end && std::isfinite(scale) && scale > 0.0;
}

// False with a message on stderr for an unknown option, a missing value, a scale that is not
// a positive number, or anything but two names left.
bool parseExportArguments(const std::vector<std::string>& args, ExportArguments& parsed) {
  std::vector<std::string> names;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--pose" || arg == "--scale" || arg == "--motion" || arg == "--map") {
      if (i + 1 == args.size()) {
        failure(arg + " needs a value", exitUsage);
        return false;
      }
      const std::string& value = args[++i];
      if (arg == "--pose") {
        parsed.posePath = value;
      } else if (arg == "--motion") {
        parsed.motionPath = value;
      } else if (arg == "--map") {
        parsed.mapPath = value;
      } else if (!parseScale(value, parsed.scale)) {
        failure("--scale must be a positive number, not \"" + value + "\"", exitUsage);
        return false;
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      failure("unknown option " + arg, exitUsage);
      return false;
    } else {
      names.push_back(arg);
    }
  }
  if (names.size() != 2) return false;
  if (!parsed.mapPath.empty() && parsed.motionPath.empty()) {
    failure("--map needs --motion: it maps the motion's joints to bones", exitUsage);
    return false;
  }
  if (!parsed.posePath.empty() && !parsed.motionPath.empty()) {
    failure("--pose and --motion cannot go together: the motion sets every bone", exitUsage);
    return false;
  }
  parsed.archivePath = names[0];
  parsed.outPath = names[1];
  GltfContainer container = GltfContainer::Binary;
  if (!gltfContainerOf(parsed.outPath, container)) {
    failure(parsed.outPath + ": OUT must end in .glb (binary) or .gltf (JSON)", exitUsage);
    return false;
  }
  return true;
}

// ilvan-archive export: the archive's character, or a glTF model's opened as the program opens
// it (its own triangles skinned on the imported bones), as posed.
int exportGltf(const std::vector<std::string>& args) {
  ExportArguments parsed;
  if (!parseExportArguments(args, parsed)) return usage();
  std::vector<uint8_t> bytes;
  std::string error;
  GltfContainer input = GltfContainer::Binary;
  auto skin = std::make_shared<SkinnedMesh>();
  ImportReport report;
  const bool gltfModel = gltfContainerOf(parsed.archivePath, input);
  if (gltfModel) {
    if (!openGltfCharacter(parsed.archivePath, {}, bytes, *skin, report, error)) return failure(error);
  } else if (!readCheckedArchive(parsed.archivePath, bytes)) {
    return exitFailure;
  }
  std::vector<Model> models;
  if (!buildSceneModel(models, bytes, error)) return failure(parsed.archivePath + ": " + error);
  if (gltfModel) {
    // The pose the model was saved in, as the program starts it.
    for (size_t b = 0; b < report.startPose.size() && b < models[0].bones.size(); ++b) {
      models[0].bones[b].orientation = report.startPose[b];
    }
    attachSkin(models[0], skin);
  }
  if (!parsed.posePath.empty() && readPoseAcrossRests(models[0], parsed.posePath, error) != FileReadResult::Read) {
    return failure(error);
  }
  if (parsed.motionPath.empty()) {
    if (!exportGltfFile(models[0], bytes, parsed.outPath, parsed.scale, error)) return failure(error);
    return 0;
  }
  // The motion goes onto the character in its rest pose; the nodes show its first key's pose.
  Model& model = models[0];
  std::vector<Quaternion> rest;
  for (const Bone& bone : model.bones) rest.push_back(bone.orientation);
  std::vector<MapLine> map;
  if (!parsed.mapPath.empty() && !readJointMap(parsed.mapPath, map, error)) return failure(error);
  PoseKeys keys;
  if (readMotionFile(parsed.motionPath, model, rest, map, keys, error) != FileReadResult::Read) return failure(error);
  std::vector<Quaternion> pose(model.bones.size());
  evaluatePose(keys, keys.times.front(), pose, model.position);
  for (size_t b = 0; b < pose.size(); ++b) model.bones[b].orientation = pose[b];
  const GltfAnimation animation = gltfAnimationOf(keys);
  if (!exportGltfFile(model, bytes, parsed.outPath, parsed.scale, error, &animation)) return failure(error);
  return 0;
}

// ilvan-archive import [--map FILE] [--height H] MODEL OUT: prints the mapping and what the
// rounding and simplifying did, and writes the archive only when all went well.
int importModel(const std::vector<std::string>& args) {
  ImportOptions options;
  std::string mapPath;
  std::vector<std::string> files;
  for (size_t i = 1; i < args.size(); ++i) {
    const bool hasValue = i + 1 < args.size();
    if (args[i] == "--map" && hasValue) {
      mapPath = args[++i];
    } else if (args[i] == "--height" && hasValue) {
      const std::string& text = args[++i];
      const char* end = text.data() + text.size();
      const std::from_chars_result result = std::from_chars(text.data(), end, options.height);
      if (result.ec != std::errc() || result.ptr != end || !(options.height >= minImportHeight) ||
          !(options.height <= maxImportHeight)) {
        failure("--height must be a number from 1 to 10000, not \"" + text + "\"", exitUsage);
        return usage();
      }
    } else if (args[i].rfind("--", 0) == 0) {
      return usage();
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.size() != 2) return usage();
  std::string error;
  if (!mapPath.empty() && !readJointMap(mapPath, options.map, error)) return failure(error);
  std::vector<uint8_t> bytes;
  ImportReport report;
  if (!importGltf(files[0], options, bytes, report, error)) return failure(error);
  std::fputs(reportText(report).c_str(), stdout);
  if (!writeFile(files[1], bytes, error)) return failure(error);
  return std::fflush(stdout) == 0 ? 0 : failure("cannot write the output");
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) return help();
  if (args.size() == 2 && args[0] == "sample" && args[1] != "--hands") return writeSample(args[1], false);
  if (args.size() == 3 && args[0] == "sample" && args[1] == "--hands") return writeSample(args[2], true);
  if (args.size() == 2 && args[0] == "inspect") return inspect(args[1], false);
  if (args.size() == 3 && args[0] == "inspect" && args[1] == "--primitives") return inspect(args[2], true);
  if (args.size() == 4 && args[0] == "texture") return dumpTexture(args[1], args[2], args[3]);
  if (!args.empty() && args[0] == "export") return exportGltf(args);
  if (!args.empty() && args[0] == "import") return importModel(args);
  return usage();
}
