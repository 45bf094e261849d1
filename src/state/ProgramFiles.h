#pragma once

#include <string>

#include "model/SceneBuild.h"

// The files the program reads and writes, as its command line names them.
struct ProgramFiles {
  std::string archivePath = archiveFileName;
  std::string posePath;           // empty: "Ilvan.txt", in the current directory
  std::string mapPath;            // the joint map for importing a glTF archivePath (and for motions); empty: none
  std::string motionPath;         // a BVH motion put on the character at start-up; empty: none
  std::string referencePath;      // the reference image shown at start-up; empty: none
  bool printImportReport = true;  // a glTF model's joint mapping goes to stderr at start-up
};

// The pose file: files.posePath, or "Ilvan.txt" (whatever the model's name) when none is set.
std::string poseFilePath(const ProgramFiles& files);
// The file beside the pose file named as it is with extension (".glb", ".bvh", or "" for a
// prefix) in place of .txt (or added, when the name does not end in .txt).
std::string poseFileSibling(const ProgramFiles& files, const std::string& extension);
// The last component of path, as the confirmations name a file.
std::string baseName(const std::string& path);
