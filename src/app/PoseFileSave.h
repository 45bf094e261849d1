#pragma once

#include <string>

struct Model;

// Writes the model's pose to a new file beside path, flushes it to the disk and renames it
// over path. On failure returns false with the reason in error; path keeps its old
// contents and the new file is removed.
bool savePoseFile(const Model& model, const std::string& path, std::string& error);
