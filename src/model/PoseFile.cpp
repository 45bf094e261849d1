#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/Bone.h"
#include "model/Model.h"
#include "model/PoseFile.h"
#include "model/SafeFileRead.h"
#include "os/AtomicFile.h"
#include "os/FileSystem.h"

namespace {

// Lines are read in pieces of at most this many characters, each piece scanned on its own.
constexpr size_t lineBufferSize = 1024;
// Longest name token that can match a bone; longer tokens match nothing.
constexpr size_t maxNameLength = 127;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = asciiLower(c);
  return lower;
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

// The "C" locale, so numbers read the same whatever the process locale says.
locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

// Reads one floating-point number at text as a C scan would (leading white space, decimal or
// hexadecimal forms) and advances text past it. False when there is none or it is not finite.
bool scanFiniteNumber(const char*& text, double& value) {
  char* end = nullptr;
  value = strtod_l(text, &end, cLocale());
  if (end == text) return false;
  text = end;
  return std::isfinite(value);
}

// Reads the next white-space-delimited token at text; empty at the end of the text.
std::string_view scanToken(const char* text) {
  while (isSpace(*text)) ++text;
  const char* start = text;
  while (*text != '\0' && !isSpace(*text)) ++text;
  return {start, static_cast<size_t>(text - start)};
}

// A pose line: four numbers and a name token, anything after the name ignored.
struct PoseLine {
  Quaternion orientation;
  std::string_view name;
};

// How far from 1 a quaternion's squared norm may be and still be kept exactly as read: twice
// what rounding each of four unit components to six decimals can move it (2e-6).
constexpr double unitNormTolerance = 4e-6;

// The quaternion as a bone's orientation: false when it is zero; else kept as read when its
// norm is 1 to within six-decimal rounding (so a saved pose reads back as it always has),
// otherwise scaled to unit norm (by its largest component first, so no square overflows).
bool usableOrientation(Quaternion& q) {
  const double largest = std::max({std::fabs(q.x), std::fabs(q.y), std::fabs(q.z), std::fabs(q.w)});
  if (!(largest > 0.0)) return false;
  if (std::fabs(q.normSquared() - 1.0) <= unitNormTolerance) return true;
  q = Quaternion(q.x / largest, q.y / largest, q.z / largest, q.w / largest);
  q.normalize();
  return true;
}

bool scanPoseLine(const char* text, PoseLine& line) {
  double values[4];
  for (double& value : values) {
    if (!scanFiniteNumber(text, value)) return false;
  }
  line.orientation = Quaternion(values[0], values[1], values[2], values[3]);
  line.name = scanToken(text);
  return !line.name.empty() && usableOrientation(line.orientation);
}

// The name of the line that keeps the model's placement: no bone has it, so a reader that takes
// each line as four numbers and a bone's name skips the line as an unknown bone.
constexpr std::string_view placementName = "@position";

// The name of a line that keeps a bone's rest orientation, the bone's name following it: no
// bone has it either, so a reader of bone lines skips the line too.
constexpr std::string_view restName = "@rest";

// The index of the model's bone of that name, ignoring ASCII case, or -1 when none has it.
int boneNamed(const Model& model, std::string_view name) {
  if (name.empty() || name.size() > maxNameLength) return -1;
  for (int i = 0; i < model.boneCount(); ++i) {
    if (equalIgnoringAsciiCase(model.bone(i).name, name)) return i;
  }
  return -1;
}

// The index of the model's bone whose role is role, ignoring ASCII case, or -1 when none has it.
int boneWithRoleNamed(const Model& model, std::string_view role) {
  if (role.empty() || role.size() > maxNameLength) return -1;
  for (int i = 0; i < model.boneCount(); ++i) {
    if (equalIgnoringAsciiCase(model.bone(i).role, role)) return i;
  }
  return -1;
}

// A rest line as read: the saved bone's name and role, and its rest orientation.
struct RestLine {
  std::string name;
  std::string role;
  Quaternion rest;
};

// A pose line whose name no bone of the model has, kept in case a rest line gives that bone
// a role one of the model's bones has.
struct UnmatchedPose {
  std::string name;
  Quaternion orientation;
};

// The model's bone a rest line stands for: the one of its name, else the one of its role.
int restLineBone(const Model& model, const RestLine& line) {
  const int named = boneNamed(model, line.name);
  return named >= 0 ? named : boneWithRoleNamed(model, line.role);
}

// Gives each bone the rest its rest line gives, and each pose line no bone's name matched to
// the bone whose role its rest line names, unless a pose line already named that bone.
void applyRestLines(Model& model, const std::vector<RestLine>& restLines, const std::vector<UnmatchedPose>& unmatched,
                    const std::vector<bool>& posedByName, PoseFileRest& rest) {
  for (const RestLine& line : restLines) {
    const int b = restLineBone(model, line);
    if (b >= 0) rest[static_cast<size_t>(b)] = line.rest;
  }
  // Each saved bone's role by its name in lower case, so every pose line is looked up once.
  std::unordered_map<std::string, std::string_view> roles;
  for (const RestLine& line : restLines) roles.insert({lowerAscii(line.name), line.role});
  for (const UnmatchedPose& pose : unmatched) {
    const auto found = roles.find(lowerAscii(pose.name));
    if (found == roles.end()) continue;
    const int b = boneWithRoleNamed(model, found->second);
    if (b >= 0 && !posedByName[static_cast<size_t>(b)]) model.bone(b).orientation = pose.orientation;
  }
}

// The placement that follows the name on a placement line: three finite numbers, else false.
bool scanPlacement(const char* text, Vector3& position) {
  while (isSpace(*text)) ++text;
  text += placementName.size();
  double values[3];
  for (double& value : values) {
    if (!scanFiniteNumber(text, value)) return false;
  }
  position = {values[0], values[1], values[2]};
  return true;
}

bool writeText(std::FILE* file, const char* text, size_t size) {
  return size == 0 || std::fwrite(text, 1, size, file) == size;
}

// Writes value with six digits after the decimal point and '.' as the separator.
bool writeFixed(std::FILE* file, double value) {
  char text[400];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  return result.ec == std::errc() && writeText(file, text, static_cast<size_t>(result.ptr - text));
}

// Writes the quaternion's x, y, z and w as writeFixed does, each followed by a space.
bool writeTurn(std::FILE* file, const Quaternion& q) {
  for (const double value : {q.x, q.y, q.z, q.w}) {
    if (!writeFixed(file, value) || !writeText(file, " ", 1)) return false;
  }
  return true;
}

}  // namespace

bool Bone::writePoseLine(std::FILE* file) const {
  return writeTurn(file, orientation) && writeText(file, name.data(), name.size()) && writeText(file, "\n", 1) &&
         !std::ferror(file);
}

bool Model::writePose(std::FILE* file) const {
  bool allWritten = true;
  for (const Bone& b : bones) allWritten = b.writePoseLine(file) && allWritten;
  // A model at its start position writes no placement, so its file stays the bone lines alone.
  if (position.x == 0.0 && position.y == 0.0 && position.z == 0.0) return allWritten;
  const char* identityTurn = "0.000000 0.000000 0.000000 1.000000 ";
  allWritten = writeText(file, identityTurn, std::string_view(identityTurn).size()) &&
               writeText(file, placementName.data(), placementName.size()) && allWritten;
  for (const double value : {position.x, position.y, position.z}) {
    allWritten = writeText(file, " ", 1) && writeFixed(file, value) && allWritten;
  }
  return writeText(file, "\n", 1) && !std::ferror(file) && allWritten;
}

bool Model::writeRestLines(std::FILE* file) const {
  bool allWritten = true;
  for (const Bone& b : bones) {
    allWritten = writeTurn(file, b.restOrientation) && writeText(file, restName.data(), restName.size()) &&
                 writeText(file, " ", 1) && writeText(file, b.name.data(), b.name.size()) && allWritten;
    if (!b.role.empty())
      allWritten = writeText(file, " ", 1) && writeText(file, b.role.data(), b.role.size()) && allWritten;
    allWritten = writeText(file, "\n", 1) && allWritten;
  }
  return !std::ferror(file) && allWritten;
}

bool Model::readPose(std::string_view text, PoseFileRest* rest) {
  bool placed = false;
  std::vector<RestLine> restLines;
  std::vector<UnmatchedPose> unmatched;
  std::vector<bool> posedByName(bones.size(), false);
  char buffer[lineBufferSize];
  size_t at = 0;
  while (at < text.size()) {
    // One piece: up to and including the next line end, at most lineBufferSize - 1 characters.
    size_t length = 0;
    while (length < lineBufferSize - 1 && at < text.size()) {
      buffer[length] = text[at++];
      if (buffer[length++] == '\n') break;
    }
    buffer[length] = '\0';
    PoseLine line;
    if (!scanPoseLine(buffer, line) || line.name.size() > maxNameLength) continue;
    if (line.name == placementName) {
      placed = scanPlacement(line.name.data(), position) || placed;
      continue;
    }
    if (line.name == restName) {
      const std::string_view boneName = scanToken(line.name.data() + restName.size());
      const std::string_view role = scanToken(boneName.data() + boneName.size());
      if (rest != nullptr && !boneName.empty() && boneName.size() <= maxNameLength)
        restLines.push_back({std::string(boneName), std::string(role), line.orientation});
      continue;
    }
    const int named = boneNamed(*this, line.name);
    if (named >= 0) {
      bone(named).orientation = line.orientation;
      posedByName[static_cast<size_t>(named)] = true;
    } else if (rest != nullptr) {
      unmatched.push_back({std::string(line.name), line.orientation});
    }
  }
  if (rest != nullptr) {
    rest->assign(bones.size(), std::nullopt);
    applyRestLines(*this, restLines, unmatched, posedByName, *rest);
  }
  return placed;
}

FileReadResult readPoseFile(Model& model, const std::string& path, std::string& error, bool* placed,
                            PoseFileRest* rest) {
  std::vector<uint8_t> bytes;
  const FileReadResult result = readRegularFile(path, poseFileLimit, bytes, error);
  if (result == FileReadResult::Read) {
    const bool read = model.readPose(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), rest);
    if (placed != nullptr) *placed = read;
  }
  return result;
}

bool savePoseFile(const Model& model, const std::string& path, std::string& error, RestLines restLines) {
  // The pose lines are written as a file would be written, into memory, then to the disk whole.
  char* text = nullptr;
  size_t length = 0;
  std::FILE* memory = open_memstream(&text, &length);
  if (memory == nullptr) {
    error = os::lastSystemReason();
    return false;
  }
  const bool written = model.writePose(memory) && (restLines == RestLines::Omitted || model.writeRestLines(memory));
  std::fclose(memory);
  const std::string bytes(text, length);
  std::free(text);
  if (!written) {
    error = "cannot write the pose";
    return false;
  }
  if (os::writeFileWhole(path, bytes, os::ExistingFile::Replace, error)) return true;
  // A pose save names the system's reason alone, whichever step failed.
  if (error.starts_with(os::cannotCreateFile)) error.erase(0, std::string_view(os::cannotCreateFile).size());
  return false;
}
