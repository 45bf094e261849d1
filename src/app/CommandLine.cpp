/*
 * Turns the argument lists of the two programs into option structs and holds the usage, help and
 * version texts. Both parsers run the same loop: an ArgumentCursor hands out one argument at a
 * time, takePositional accepts the single bare argument, and the first failure ends the parse with
 * error filled in. Checks that depend on several options run after the loop, so options can come
 * in any order. On failure the struct may be partly filled, so callers must not use it.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "actions/ControlsTable.h"
#include "actions/ModelFileRead.h"
#include "model/SceneBuild.h"

namespace {

// Walks the arguments, handing out each one and the value of an option that takes one.
struct ArgumentCursor {
  const std::vector<std::string>& arguments;
  // Index of the argument to hand out next; it only grows, so each argument is consumed once.
  size_t next = 0;

  bool done() const { return next >= arguments.size(); }
  // The returned reference points into the caller's vector, so it stays valid while later
  // arguments are taken. Check done() first, as the index is not tested here.
  const std::string& take() { return arguments[next++]; }
  // The value after option; false with error set when there is none.
  bool takeValue(const std::string& option, std::string& value, std::string& error) {
    if (done()) {
      error = option + " needs a value";
      return false;
    }
    // The next argument is the value whatever it looks like: "--pose --panel" stores "--panel" as
    // the pose path and does not show the panel.
    value = take();
    return true;
  }
};

// A lone "-" and an empty argument are not options, so both parsers treat them as positional.
bool isOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

// Takes the one positional argument into slot; a second one is an error.
bool takePositional(const std::string& argument, const char* what, bool& taken, std::string& slot, std::string& error) {
  if (taken) {
    error = std::string("only one ") + what + " can be given (also got " + argument + ")";
    return false;
  }
  slot = argument;
  taken = true;
  return true;
}

// One side of a size: decimal digits only, 1 to the largest size.
bool parseSide(const std::string& text, int& side) {
  // The digit test comes first because from_chars alone would accept a minus sign and stop quietly
  // at a trailing letter.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), side);
  // A number too large for int, such as 99999999999, passes the digit test and is caught by code.
  // side may already hold an out-of-range value when this returns false.
  return code == std::errc() && end == text.data() + text.size() && side >= 1 && side <= maximumReplaySize;
}

// "640x480" splits at index 3 into "640" and "480". In "640x480x2" the second part is "480x2",
// which fails the digit test.
bool parseSize(const std::string& text, int& width, int& height, std::string& error) {
  const size_t cross = text.find_first_of("xX");
  int w = 0;
  int h = 0;
  // The npos test must come first: cross + 1 would wrap to 0 and the whole text would be parsed as
  // the height.
  if (cross == std::string::npos || !parseSide(text.substr(0, cross), w) || !parseSide(text.substr(cross + 1), h)) {
    error = "--size " + text + ": expected WxH with W and H from 1 to " + std::to_string(maximumReplaySize);
    return false;
  }
  // Written only once both sides are valid, so a rejected size leaves the caller's width and
  // height alone.
  width = w;
  height = h;
  return true;
}

// text as a whole number from 0 (up to a million people).
bool wholeNumber(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  auto [stop, code] = std::from_chars(text.data(), end, value);
  // stop == end rejects "2a", which from_chars would read as 2. "-1" parses and is rejected by the
  // range test, but value has been overwritten by then.
  return code == std::errc{} && stop == end && value >= 0 && value <= 1000000;
}

}  // namespace

bool parseGlilvanArguments(const std::vector<std::string>& arguments, GlilvanOptions& options, std::string& error) {
  ArgumentCursor cursor{arguments};
  bool archiveGiven = false;
  bool optionsEnded = false;
  bool personGiven = false;
  std::string person;
  while (!cursor.done()) {
    const std::string& argument = cursor.take();
    bool ok = true;
    // After "--" every argument is positional, which lets a file name begin with a dash; a second
    // "--" is then itself a file name.
    if (optionsEnded || !isOption(argument)) {
      ok = takePositional(argument, "ARCHIVE", archiveGiven, options.archivePath, error);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--pose") {
      ok = cursor.takeValue(argument, options.posePath, error);
    } else if (argument == "--map") {
      ok = cursor.takeValue(argument, options.mapPath, error);
    } else if (argument == "--motion") {
      ok = cursor.takeValue(argument, options.motionPath, error);
    } else if (argument == "--fit") {
      ok = cursor.takeValue(argument, options.fitPath, error);
    } else if (argument == "--person") {
      personGiven = true;
      // Kept as text until the loop is over, because --fit may still follow.
      ok = cursor.takeValue(argument, person, error);
    } else if (argument == "--reference") {
      ok = cursor.takeValue(argument, options.referencePath, error);
    } else if (argument == "--panel") {
      options.panel = true;
    } else if (argument == "--help" || argument == "-h") {
      // Parsing goes on after --help, so an unknown option later in the line still makes the whole
      // call fail.
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else {
      error = "unknown option " + argument;
      ok = false;
    }
    if (!ok) return false;
  }
  // Tested after the loop, when both the archive and the motion are known; a motion alone is
  // enough to justify a map.
  if (!options.mapPath.empty() && !isGltfPath(options.archivePath) && options.motionPath.empty()) {
    error = "--map needs a glTF model (MODEL.glb or MODEL.gltf) in place of ARCHIVE";
    return false;
  }
  if (personGiven && options.fitPath.empty()) {
    error = "--person needs --fit KEYPOINTS.json";
    return false;
  }
  if (personGiven && !wholeNumber(person, options.fitPerson)) {
    error = "--person: expected a whole number from 0, got '" + person + "'";
    return false;
  }
  options.archiveNamed = archiveGiven;
  return true;
}

bool parseReplayArguments(const std::vector<std::string>& arguments, ReplayOptions& options, std::string& error) {
  ArgumentCursor cursor{arguments};
  bool scriptGiven = false;
  bool optionsEnded = false;
  while (!cursor.done()) {
    const std::string& argument = cursor.take();
    bool ok = true;
    std::string value;
    if (optionsEnded || !isOption(argument)) {
      ok = takePositional(argument, "SCRIPT", scriptGiven, options.scriptPath, error);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--archive") {
      ok = cursor.takeValue(argument, options.archivePath, error);
      options.archiveNamed = true;
    } else if (argument == "--pose") {
      ok = cursor.takeValue(argument, options.posePath, error);
    } else if (argument == "--motion") {
      ok = cursor.takeValue(argument, options.motionPath, error);
    } else if (argument == "--size") {
      // The && keeps takeValue's message when the value is missing, since parseSize would
      // overwrite it.
      ok = cursor.takeValue(argument, value, error) && parseSize(value, options.width, options.height, error);
    } else if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else {
      error = "unknown option " + argument;
      ok = false;
    }
    if (!ok) return false;
  }
  return true;
}

std::string defaultArchivePath(const std::string& dataDirectory) {
  std::error_code error;
  // symlink_status does not follow links, so a dangling link with this name still counts as
  // present and hides the installed sample. The error_code overloads report failure through the
  // result instead of throwing.
  if (std::filesystem::exists(std::filesystem::symlink_status(archiveFileName, error)) || dataDirectory.empty()) {
    return archiveFileName;
  }
  const std::filesystem::path installed = std::filesystem::path(dataDirectory) / archiveFileName;
  return std::filesystem::is_regular_file(installed, error) ? installed.string() : archiveFileName;
}

std::string glilvanUsage() {
  return "usage: glilvan [--pose FILE] [--panel] [--map FILE] [--motion FILE.bvh]\n"
         "               [--fit KEYPOINTS.json [--person N]] [--reference IMAGE]\n"
         "               [ARCHIVE or MODEL.glb/.gltf]\n"
         "       glilvan --help | --version\n";
}

std::string glilvanHelp() {
  std::string help = glilvanUsage() +
                     "\n"
                     "Shows the character of ARCHIVE and lets you pose it. With no ARCHIVE it\n"
                     "opens ilvan2.bin in the current directory, or the installed sample when\n"
                     "there is none. The pose is saved to and loaded from FILE (default\n"
                     "Ilvan.txt). --fit poses the character, places it and turns the camera\n"
                     "so that person N (from 0, default 0) of an OpenPose JSON stands on its\n"
                     "keypoints, the JSON's canvas fitted to the window's height.\n"
                     "Ilvan.txt). --reference shows IMAGE (PNG or JPEG) behind the scene, as\n"
                     "tall as the scene and centred, to pose the character after it.\n"
                     "\n"
                     "keys and drags:\n";
  // The key list is built from controlsTable(), so a row changed there changes the help without an
  // edit here.
  for (const ControlRow& row : controlsTable())
    help += "  " + plainText(row.input) + ": " + plainText(row.description) + "\n";
  return help;
}

std::string replayUsage() {
  return "usage: glilvan-replay [--size WxH] [--archive FILE] [--pose FILE]\n"
         "                      [--motion FILE.bvh] [SCRIPT]\n"
         "       glilvan-replay --help\n";
}

std::string replayHelp() {
  // The default size in this text is a literal that repeats ReplayOptions' 640 and 480; change
  // them together.
  return replayUsage() +
         "\n"
         "Runs glilvan without a window, in a W by H client area (default 640x480),\n"
         "driven by the commands of SCRIPT or of standard input, one a line:\n"
         "  key NAME, char C, type TEXT, down|up left|right X Y, move X Y,\n"
         "  wheel N, shift|ctrl down|up, answer ok|cancel, frame [N], resize W H, time T,\n"
         "  apply FILE [subtree] [mirror] [blend F], fit FILE [person N],\n"
         "  reference FILE [opacity F], hand left|right SHAPE [blend F],\n"
         "  curl left|right thumb|index|middle|ring|pinky F,\n"
         "  screenshot FILE.png, state, close\n"
         "With no --archive it opens ilvan2.bin in the current directory, or the\n"
         "installed sample when there is none.\n";
}

const char* glilvanVersion() { return GLILVAN_VERSION; }
