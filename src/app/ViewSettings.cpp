/*
 * Keeps a set of on/off view switches in a small text file and puts them back later. One table
 * ties each switch's name in the file to its flag in InteractionState and to the function that
 * flips it; formatting walks that table and applying searches it, so a new row is enough to
 * remember another switch. Loading and saving both ask viewSettingsPath for the file and do
 * nothing when it is empty. Failures go to stderr and never stop the caller.
 */
#include "app/ViewSettings.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <vector>

#include "actions/ViewSwitches.h"
#include "actions/ViewportPosing.h"
#include "gltf/PrintableText.h"
#include "model/SafeFileRead.h"
#include "os/AtomicFile.h"
#include "state/InteractionState.h"
#include "state/Session.h"

namespace {

// One remembered switch: its name in the file, where it is, and how it turns.
struct RememberedSwitch {
  // Matched exactly against the file, so renaming an entry makes lines saved under the old name
  // unusable.
  const char* name;
  bool InteractionState::*state;
  void (*toggle)(Session&);
};

constexpr RememberedSwitch rememberedSwitches[] = {
    {"softShadows", &InteractionState::softShadows, toggleSoftShadows},
    {"wireframe", &InteractionState::wireframe, toggleWireframe},
    {"clipPlaneMode", &InteractionState::clipPlaneMode, toggleClipPlaneMode},
    {"moveModelMode", &InteractionState::moveModelMode, toggleMoveModelMode},
    {"supersampling", &InteractionState::supersampling, toggleSupersampling},
    {"orbitCharacter", &InteractionState::orbitCharacter, toggleOrbitCharacter},
    {"floorGrid", &InteractionState::floorGrid, toggleFloorGrid},
    {"readableOverlays", &InteractionState::readableOverlays, toggleReadableOverlays},
    {"feetPinned", &InteractionState::feetPinned, toggleFeetPinned},
    {"jointLimits", &InteractionState::jointLimits, toggleJointLimits},
};

const RememberedSwitch* switchNamed(const std::string& name) {
  for (const RememberedSwitch& each : rememberedSwitches) {
    if (name == each.name) return &each;
  }
  return nullptr;
}

}  // namespace

std::string viewSettingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A variable that is set but empty counts as unset; otherwise the path would begin at the root
  // folder, as /glilvan/view.txt.
  if (config != nullptr && *config != '\0') return std::string(config) + "/glilvan/view.txt";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return std::string(home) + "/.config/glilvan/view.txt";
  return "";
}

std::string formatViewSettings(Session& session) {
  std::string text;
  for (const RememberedSwitch& each : rememberedSwitches) {
    text += std::string(each.name) + (session.interaction.*each.state ? " 1\n" : " 0\n");
  }
  return text;
}

std::string applyViewSettings(Session& session, std::string_view text) {
  // The braces matter: with parentheses this line would declare a function. The stream works on
  // its own copy of the text.
  std::istringstream lines{std::string(text)};
  std::string problem;
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    // Counts blank and unusable lines too, so the number in the message matches the line in the
    // file.
    ++number;
    std::istringstream words(line);
    std::string name;
    std::string value;
    std::string extra;
    words >> name >> value >> extra;
    const RememberedSwitch* known = switchNamed(name);
    // Exactly two words are accepted: "wireframe 1" passes, "wireframe 1 x" and "wireframe on" do
    // not. Only the first bad line is kept for the message, and an empty line is skipped silently.
    if (known == nullptr || (value != "0" && value != "1") || !extra.empty()) {
      if (problem.empty() && !line.empty()) {
        problem = "line " + std::to_string(number) + " is not \"switch 0\" or \"switch 1\": " + printableText(line);
      }
      continue;
    }
    // The toggle can only flip, so it is called just when the wanted value differs from the
    // present one. Going through it, not writing the flag, keeps whatever else turning the switch
    // does. If a name appears twice, the later line wins.
    if ((value == "1") != session.interaction.*known->state) known->toggle(session);
  }
  return problem;
}

void loadViewSettings(Session& session) {
  const std::string path = viewSettingsPath();
  if (path.empty()) return;
  std::vector<uint8_t> bytes;
  std::string error;
  const FileReadResult read = readRegularFile(path, poseFileLimit, bytes, error);
  // No file is the normal state before the first save, so it is not reported.
  if (read == FileReadResult::Missing) return;
  if (read != FileReadResult::Read) {
    std::cerr << "glilvan: the view switches in " << path << " are not used: " << error << '\n';
    return;
  }
  const std::string problem = applyViewSettings(session, std::string(bytes.begin(), bytes.end()));
  if (!problem.empty()) std::cerr << "glilvan: " << path << ": " << problem << '\n';
}

void saveViewSettings(Session& session) {
  const std::string path = viewSettingsPath();
  if (path.empty()) return;
  std::error_code made;
  // A folder that already exists is no error here. When making it fails, the test below skips the
  // write and the message takes its reason from made, not from error.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), made);
  std::string error;
  if (made || !os::writeFileWhole(path, formatViewSettings(session), os::ExistingFile::Replace, error)) {
    std::cerr << "glilvan: the view switches could not be kept in " << path << ": " << (made ? made.message() : error)
              << '\n';
  }
}
