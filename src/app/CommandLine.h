#pragma once

#include <string>
#include <vector>

// What glilvan's command line asks for.
struct GlilvanOptions {
  std::string archivePath = "ilvan2.bin";  // the archive, or a glTF model (.glb/.gltf) to import
  bool archiveNamed = false;               // false: archivePath is the default, see defaultArchivePath
  std::string posePath = "Ilvan.txt";
  std::string mapPath;        // the importer's (and the motion's) joint map; empty when none was named
  std::string motionPath;     // a BVH motion to put on the character; empty when none was named
  std::string fitPath;        // an OpenPose JSON to fit the character to; empty when none was named
  int fitPerson = 0;          // its person, counted from 0 (--person)
  std::string referencePath;  // a PNG or JPEG shown behind the scene; empty when none was named
  bool panel = false;
  bool help = false;     // print glilvanHelp() and exit 0
  bool version = false;  // print the version and exit 0
};

// What glilvan-replay's command line asks for.
struct ReplayOptions {
  std::string archivePath = "ilvan2.bin";
  bool archiveNamed = false;  // false: archivePath is the default, see defaultArchivePath
  std::string posePath = "Ilvan.txt";
  std::string motionPath;  // a BVH motion to put on the character; empty when none was named
  std::string scriptPath;  // empty: the script comes from standard input
  int width = 640;
  int height = 480;
  bool help = false;  // print replayHelp() and exit 0
};

// The largest width and height glilvan-replay accepts for its window.
inline constexpr int maximumReplaySize = 4096;

// Parses glilvan's arguments (without the program name). Returns false with what is wrong
// in error for an unknown option, an option without its value, a second ARCHIVE, --map
// with neither a glTF model nor a motion to map, or --person without --fit or without a whole
// number from 0.
bool parseGlilvanArguments(const std::vector<std::string>& arguments, GlilvanOptions& options, std::string& error);
// Parses glilvan-replay's arguments (without the program name). Returns false with what is
// wrong in error for an unknown option, a missing value, a size outside 1..4096 or a second SCRIPT.
bool parseReplayArguments(const std::vector<std::string>& arguments, ReplayOptions& options, std::string& error);

// The archive a program opens when its command line names none: ilvan2.bin in the current
// directory when anything by that name is there, else ilvan2.bin in dataDirectory when that is
// a regular file, else ilvan2.bin (whose absence the start-up then reports).
std::string defaultArchivePath(const std::string& dataDirectory);

// glilvan's usage lines, as a usage error prints them.
std::string glilvanUsage();
// glilvan's usage lines followed by what it does and its keys, as --help prints them.
std::string glilvanHelp();
// glilvan-replay's usage lines, as a usage error prints them.
std::string replayUsage();
// glilvan-replay's usage lines followed by its script commands, as --help prints them.
std::string replayHelp();
// The program's version, as --version prints it.
const char* glilvanVersion();
