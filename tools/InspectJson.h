#pragma once

#include <nlohmann/json.hpp>

struct Model;

// The model as one JSON object: its name, every bone with its links, length, scale, local and
// world orientation and mesh counts, the textures' count and size, and the texel scales.
// withMesh adds each bone's vertices and primitives.
nlohmann::ordered_json inspectJson(const Model& model, bool withMesh);
