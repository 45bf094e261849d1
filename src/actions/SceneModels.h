#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "math/Vector3.h"

struct Session;
struct StartModel;

// The models a scene holds at most: the start-up character and those added beside it. The
// scene's storage is made for them all at once, since bones are linked by address and a
// model never moves once built.
inline constexpr size_t sceneModelCapacity = 4;

// Builds the model of archive and start after the scene's models, with its textures and
// display lists (the models' capacity must hold it). Needs a current GL context. Returns false
// with the reason in error, the scene as it was, when the archive is refused.
bool addSceneModel(Session& session, const std::vector<uint8_t>& archive, const StartModel& start, std::string& error);
// The archive bytes the scene's model at index was built from: the start-up archive for the
// first, an added character's own for the others.
const std::vector<uint8_t>& sceneModelArchive(const Session& session, size_t index);
// sceneModelArchive of the current model.
const std::vector<uint8_t>& currentArchive(const Session& session);
// Where the scene's model at index starts: the origin for the first, an added character's
// place beside the others for the others.
Vector3 sceneModelStart(const Session& session, size_t index);
// The file the scene's model at index was opened from.
const std::string& sceneModelPath(const Session& session, size_t index);
