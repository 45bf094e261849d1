#pragma once

#include <cstdint>
#include <string>
#include <vector>


struct Model;

// The archive the program reads from its current directory.
inline constexpr const char* archiveFileName = "ilvan2.bin";

// Reads the whole archive file at path into bytes (see readRegularFile; at most
// archiveFileLimit bytes). Returns false, with bytes empty and error saying why (the file
// cannot be opened or read, is not a regular file, is too large, or is empty).
bool readArchiveFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// Checks the archive and builds the scene's one model "Ilvan" into models: skeleton, mesh
// parts, texture names, bone names and bind pose. On a damaged archive returns false, leaves
// models empty and sets error to one message that says what is wrong and where; otherwise
// returns true with error empty.
bool buildSceneModel(std::vector<Model>& models, const std::vector<uint8_t>& bytes, std::string& error);
// Builds the archive's model as buildSceneModel does, after the models already there (whose
// capacity must hold it: a model never moves once built). On a damaged archive returns false
// with models as they were.
bool appendSceneModel(std::vector<Model>& models, const std::vector<uint8_t>& bytes, std::string& error);
