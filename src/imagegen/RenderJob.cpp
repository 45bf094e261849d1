// The job file: a list of renders, each field checked before anything is drawn, with an
// optional "defaults" object whose fields every render starts from.

#include "imagegen/RenderJob.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <cstdlib>
#include <map>

#include "model/SceneBuild.h"
#include "imagegen/OpenPoseRead.h"
#include "motion/BvhRead.h"
#include "os/JsonNesting.h"

namespace {

using Json = nlohmann::json;

// What a render's fields are checked as, and where a message says the field is.
struct FieldContext {
  std::string where;  // "render 3" or "defaults"
  // Relative paths in the job are taken from here, not from the folder the program runs in.
  std::string jobDirectory;
  // The caller's own string, so a const context can still report; it must outlive the context.
  std::string& error;

  // Returns false so that a reader can report and give up in one statement. Where "render 3" and
  // field "camera.fov" make a message starting "render 3: camera.fov: ".
  bool fail(const std::string& field, const std::string& what) const {
    error = where + ": " + field + ": " + what;
    return false;
  }
};

// "out/m" in "/jobs" becomes "/jobs/out/m". An empty or absolute path, or an empty directory,
// leaves the path as it was.
std::string resolvedPath(const std::string& path, const std::string& directory) {
  if (path.empty() || path.front() == '/' || directory.empty()) return path;
  return directory + "/" + path;
}

// stat follows links, so a link to a regular file passes; a path that cannot be looked up counts
// as no file.
bool isRegularFile(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool isDirectory(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Leaves out as it was on failure, so a value from the defaults is not blanked.
bool readString(const Json& value, const FieldContext& context, const std::string& field, std::string& out) {
  if (!value.is_string() || value.get<std::string>().empty()) return context.fail(field, "must be a non-empty string");
  out = value.get<std::string>();
  return true;
}

// Resolves the path before testing it, so the message shows where the file was looked for. Here
// out is already changed when the file turns out to be missing.
bool readFilePath(const Json& value, const FieldContext& context, const std::string& field, std::string& out) {
  std::string path;
  if (!readString(value, context, field, path)) return false;
  out = resolvedPath(path, context.jobDirectory);
  if (!isRegularFile(out)) return context.fail(field, out + " is not there (or is not a regular file)");
  return true;
}

// Whether the file is a BVH capture that reads without a fault (the capture itself is read
// again when its render is drawn, put on that render's model).
bool readCaptureFile(const std::string& path, const FieldContext& context, const std::string& field) {
  BvhCapture capture;
  std::string error;
  if (readBvhFile(path, capture, error) == FileReadResult::Read) return true;
  return context.fail(field, error);
}

bool readNumber(const Json& value, const FieldContext& context, const std::string& field, double low, double high,
                double& out) {
  // The type is tested first because get<double> throws for a value that is no number. Both bounds
  // are allowed values, and out changes on success alone.
  if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < low ||
      value.get<double>() > high) {
    char range[64];
    // %g writes the bounds in short form, so 1e6 appears as 1e+06.
    std::snprintf(range, sizeof range, "must be a number from %g to %g", low, high);
    return context.fail(field, range);
  }
  out = value.get<double>();
  return true;
}

// Sets just the fields that are given, so a render can change the yaw and keep the rest of the
// camera from the defaults.
bool readCamera(const Json& value, const FieldContext& context, ImageCamera& camera) {
  if (!value.is_object()) return context.fail("camera", "must be an object");
  constexpr double angleLimit = 1e6;
  for (const auto& [key, field] : value.items()) {
    const std::string name = "camera." + key;
    bool ok = true;
    if (key == "yaw") {
      ok = readNumber(field, context, name, -angleLimit, angleLimit, camera.yaw);
    } else if (key == "pitch") {
      ok = readNumber(field, context, name, -angleLimit, angleLimit, camera.pitch);
    } else if (key == "distance") {
      ok = readNumber(field, context, name, -1e6, 1e6, camera.distance);
      // Records that the job named a distance. The mark is copied with the defaults, so a distance
      // given there counts for the renders too.
      camera.distanceGiven = true;
    } else if (key == "fov") {
      // Stays short of 180 degrees, where a perspective view has no finite width.
      ok = readNumber(field, context, name, 1.0, 179.0, camera.fieldOfView);
    } else if (key == "orbitCharacter") {
      if (!field.is_boolean()) return context.fail(name, "must be true or false");
      camera.orbitCharacter = field.get<bool>();
    } else {
      return context.fail(name, "unknown field (yaw, pitch, distance, orbitCharacter, fov)");
    }
    if (!ok) return false;
  }
  return true;
}

bool readSize(const Json& value, const FieldContext& context, RenderRequest& render) {
  // Compared as long long before the narrowing to int below: 4294967808 would shrink to 512 and
  // pass if it were cut first. A number written as 512.0 is not an integer here and is refused.
  const auto inRange = [](const Json& n) {
    return n.is_number_integer() && n.get<long long>() >= 1 && n.get<long long>() <= 4096;
  };
  // The length is tested before the elements, so value[0] and value[1] exist when they are read.
  if (!value.is_array() || value.size() != 2 || !inRange(value[0]) || !inRange(value[1])) {
    return context.fail("size", "must be [width, height], whole numbers from 1 to 4096");
  }
  render.width = value[0].get<int>();
  render.height = value[1].get<int>();
  return true;
}

bool readOutputs(const Json& value, const FieldContext& context, RenderRequest& render) {
  if (!value.is_array() || value.empty()) return context.fail("outputs", "must be a non-empty list of output names");
  // Cleared first, so a render's list replaces the one from the defaults and does not add to it. A
  // name listed twice has no further effect.
  render.outputs.fill(false);
  for (const Json& name : value) {
    // The count is one past the last index and so means "not found".
    size_t found = outputNames.size();
    for (size_t i = 0; i < outputNames.size(); ++i) {
      if (name.is_string() && name.get<std::string>() == outputNames[i]) found = i;
    }
    if (found == outputNames.size()) {
      return context
          .fail("outputs",
                "unknown output " + name.dump() +
                    " (color, openpose, depth, normal, segmentation, depth16, segmentation_ade20k, openpose_hand, "
                    "openpose_full, depth_hands)");
    }
    render.outputs[found] = true;
  }
  return true;
}

bool readPosition(const Json& value, const FieldContext& context, const std::string& field, Vector3& out) {
  const auto finite = [](const Json& n) {
    // The type test comes first because get<double> throws on other types.
    return n.is_number() && std::isfinite(n.get<double>()) && std::fabs(n.get<double>()) <= 1e6;
  };
  if (!value.is_array() || value.size() != 3 || !finite(value[0]) || !finite(value[1]) || !finite(value[2])) {
    return context.fail(field, "must be [x, y, z], numbers from -1e+06 to 1e+06");
  }
  out = Vector3{value[0].get<double>(), value[1].get<double>(), value[2].get<double>()};
  return true;
}

// One entry of a render's models, its fields named "models[INDEX].FIELD" in a message.
bool readPlacedModel(const Json& value, const FieldContext& context, size_t index, PlacedModel& placed) {
  // Makes the field names in messages, such as "models[1].time" for the second entry.
  const std::string where = "models[" + std::to_string(index) + "]";
  if (!value.is_object()) return context.fail(where, "must be an object");
  // These tests look at which fields are present, so they come before the loop and do not depend
  // on the order in which it meets them.
  if (!value.contains("model")) return context.fail(where + ".model", "missing (the entry's model file)");
  if (value.contains("time") && !value.contains("motion")) return context.fail(where + ".time", "needs a motion");
  if (value.contains("pose") && value.contains("motion")) {
    return context.fail(where + ".motion", "a model takes its pose from a pose file or from a motion, not both");
  }
  for (const auto& [key, field] : value.items()) {
    const std::string name = where + "." + key;
    bool ok = true;
    if (key == "model") {
      ok = readFilePath(field, context, name, placed.modelPath);
    } else if (key == "pose") {
      ok = readFilePath(field, context, name, placed.posePath);
    } else if (key == "motion") {
      // The capture is read only once its path has passed, so a missing file is reported as
      // missing and not as a bad capture.
      ok = readFilePath(field, context, name, placed.motionPath) && readCaptureFile(placed.motionPath, context, name);
    } else if (key == "time") {
      ok = readNumber(field, context, name, 0.0, 1e9, placed.motionTime);
    } else if (key == "position") {
      ok = readPosition(field, context, name, placed.position);
    } else if (key == "heading") {
      ok = readNumber(field, context, name, -1e6, 1e6, placed.heading);
    } else {
      return context.fail(name, "unknown field (model, pose, motion, time, position, heading)");
    }
    if (!ok) return false;
  }
  return true;
}

bool readModels(const Json& value, const FieldContext& context, RenderRequest& render) {
  if (!value.is_array() || value.empty()) return context.fail("models", "must be a non-empty list of models");
  // A render's models replace those from the defaults as a whole; entries are not merged.
  render.models.clear();
  for (size_t i = 0; i < value.size(); ++i) {
    if (!readPlacedModel(value[i], context, i, render.models.emplace_back())) return false;
  }
  // The render's scene opens with its first model.
  render.modelPath = render.models.front().modelPath;
  return true;
}

// Applies the fields of one render object (or the defaults) onto render.
bool readRenderFields(const Json& object, const FieldContext& context, bool allowPrefix, RenderRequest& render) {
  // There is no field to name when the render itself is of the wrong kind, so the message is set
  // without fail.
  if (!object.is_object()) {
    context.error = context.where + ": must be an object";
    return false;
  }
  // Looks at this object alone: a time in a render needs a motion in that same render, even when
  // the defaults have one.
  if (object.contains("time") && !object.contains("motion")) return context.fail("time", "needs a motion");
  // Also looks at one object alone. Clashes between the defaults and a render show up after they
  // are combined, in checkRender.
  for (const char* own : {"model", "pose", "motion"}) {
    if (object.contains("models") && object.contains(own)) {
      return context.fail("models", std::string("a render takes models or its own ") + own + ", not both");
    }
  }
  for (const auto& [key, value] : object.items()) {
    bool ok = true;
    if (key == "model") {
      ok = readFilePath(value, context, key, render.modelPath);
      render.models.clear();  // a render's own model takes the place of models from the defaults
    } else if (key == "pose") {
      ok = readFilePath(value, context, key, render.posePath);
    } else if (key == "fit") {
      ok = readFilePath(value, context, key, render.fitPath);
    } else if (key == "person") {
      // Read as a double so that 2.0 is taken as 2, while 1.5 gets a message of its own.
      double person = 0.0;
      ok = readNumber(value, context, key, 0.0, 1e6, person);
      if (ok && person != std::floor(person)) ok = context.fail(key, "must be a whole number from 0");
      // The range check keeps the value small enough for an int; after a failed read it is still
      // 0.
      render.fitPerson = static_cast<int>(person);
    } else if (key == "motion") {
      ok = readFilePath(value, context, key, render.motionPath) && readCaptureFile(render.motionPath, context, key);
    } else if (key == "time") {
      ok = readNumber(value, context, key, 0.0, 1e9, render.motionTime);
    } else if (key == "models") {
      ok = readModels(value, context, render);
    } else if (key == "camera") {
      ok = readCamera(value, context, render.camera);
    } else if (key == "size") {
      ok = readSize(value, context, render);
    } else if (key == "outputs") {
      ok = readOutputs(value, context, render);
    } else if (key == "prefix" && allowPrefix) {
      // Refused in the defaults, where a shared prefix would make the renders name the same files;
      // there the key falls through to the unknown fields.
      ok = readString(value, context, key, render.prefix);
      render.prefix = resolvedPath(render.prefix, context.jobDirectory);
    } else {
      return context
          .fail(key,
                allowPrefix
                    ? "unknown field (model, models, pose, fit, person, motion, time, camera, size, outputs, prefix)"
                    : "unknown field (model, models, pose, fit, person, motion, time, camera, size, outputs)");
    }
    // The first fault ends the reading, so its message is not overwritten by a later one.
    if (!ok) return false;
  }
  return true;
}

// What names a prefix's files whichever way its folder is written ("out/m", "out//m",
// "./out/m", a link to out): the folder's real path and the prefix's own last part.
std::string filesNamedBy(const std::string& prefix) {
  // Given a null buffer, realpath allocates the result, which is freed below once it has been
  // copied.
  char* real = realpath(folderOfPath(prefix).c_str(), nullptr);
  // A folder that cannot be resolved leaves the prefix as written; checkRender tests for the
  // folder before it calls this.
  if (real == nullptr) return prefix;
  const std::string folder = real;
  std::free(real);
  return folder + "/" + prefix.substr(prefix.rfind('/') + 1);
}

// Checks a render's fields together; prefixes holds the files of the renders before it (what
// names them, by render index).
bool checkRender(const RenderRequest& render, const FieldContext& context, std::map<std::string, size_t>& prefixes,
                 size_t index) {
  // Works on the defaults and the render combined, so a pose from the defaults and a motion from
  // the render meet here for the first time.
  if (!render.posePath.empty() && !render.motionPath.empty()) {
    return context.fail("motion", "a render takes its pose from a pose file or from a motion, not both");
  }
  if (!render.models.empty() && (!render.posePath.empty() || !render.motionPath.empty() || !render.fitPath.empty())) {
    return context.fail("models",
                        "each of the models takes its own pose or motion, not the render's pose, motion or fit");
  }
  if (!render.fitPath.empty() && (!render.posePath.empty() || !render.motionPath.empty())) {
    return context.fail("fit", "a render takes its pose from a keypoint fit, a pose file or a motion, one of them");
  }
  // Person 0 passes without a fit; a later person has no file to be counted in.
  if (render.fitPerson != 0 && render.fitPath.empty()) return context.fail("person", "needs a fit");
  // The keypoints are read in full and then dropped, so a bad file or a missing person stops the
  // job before drawing starts.
  if (!render.fitPath.empty()) {
    PersonKeypoints person;
    std::string error;
    if (!readOpenPoseFile(render.fitPath, render.fitPerson, person, error)) return context.fail("fit", error);
  }
  // The model path the defaults start with was set without a check, so a render that names no
  // model has it tested here.
  if (!isRegularFile(render.modelPath))
    return context.fail("model", render.modelPath + " is not there (or is not a regular file)");
  // Has to come before the folder test, which "out/" would pass, giving files without a name of
  // their own such as "out/-color.png".
  if (render.prefix.empty() || render.prefix.back() == '/')
    return context.fail("prefix", "must name files, not a folder");
  // Folders are not created here; they must exist before the job is read.
  if (!isDirectory(folderOfPath(render.prefix))) {
    return context.fail("prefix", "the folder " + folderOfPath(render.prefix) + " is not there");
  }
  // try_emplace keeps the earlier entry on a clash, so the message can name that render. If render
  // 0 has "out/m" and render 2 has "./out/m", both come to one key and render 2 is refused before
  // it could overwrite the files.
  const auto [earlier, added] = prefixes.try_emplace(filesNamedBy(render.prefix), index);
  if (!added) {
    return context.fail("prefix", render.prefix + " names the files of an earlier render (render " +
                                      std::to_string(earlier->second) + ")");
  }
  return true;
}

}  // namespace

// "a/b/m" gives "a/b", "/m" gives "/" and a bare "m" gives ".", so the result can be opened as a
// folder in each case.
std::string folderOfPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Checks the nesting, parses, reads the defaults, then builds and checks each render in turn. It
// stops at the first fault, and job.renders is then empty.
bool parseRenderJob(const std::string& text, const std::string& jobDirectory, RenderJob& job, std::string& error) {
  job.renders.clear();
  // Tested on the raw text, before the parser builds anything from it.
  if (!os::jsonNestsWithin(text)) {
    error = "arrays and objects nested more than " + std::to_string(os::jsonNestingLimit) + " deep";
    return false;
  }
  Json root;
  try {
    root = Json::parse(text);
  } catch (const Json::exception& fault) {  // bad syntax, or a number too large for a double
    // What the parser says, without its exception's identifier in brackets.
    const std::string what = fault.what();
    // The parser's messages start with an identifier in square brackets and a space; adding 2 to
    // the bracket's place steps over both. A message without a bracket is kept whole.
    error = "not JSON: " + what.substr(what.find(']') == std::string::npos ? 0 : what.find(']') + 2);
    return false;
  }
  RenderRequest defaults;
  // The model used when a job names none, looked for beside the job. It is not tested yet, so it
  // may be absent if the renders name their own.
  defaults.modelPath = resolvedPath(archiveFileName, jobDirectory);
  // Lets a bare list and an object with "renders" go through the same code below.
  const Json* renders = &root;
  if (root.is_object()) {
    // Unknown keys are refused first, so a misspelt "renders" is named in the message and not just
    // reported as missing.
    for (const auto& [key, value] : root.items()) {
      if (key != "renders" && key != "defaults") {
        error = "unknown field \"" + key + "\" (renders, defaults)";
        return false;
      }
    }
    if (!root.contains("renders")) {
      error = "renders: missing (the list of renders)";
      return false;
    }
    renders = &root["renders"];
    // Read before the renders because each of them starts as a copy. Faults in the defaults are
    // reported even when the list of renders is empty.
    if (root.contains("defaults") &&
        !readRenderFields(root["defaults"], {"defaults", jobDirectory, error}, false, defaults)) {
      return false;
    }
  }
  // Also catches a root that is neither a list nor an object, such as a lone number.
  if (!renders->is_array()) {
    error = "renders: must be a list of renders";
    return false;
  }
  std::map<std::string, size_t> prefixes;
  // An empty list passes and gives a job without renders.
  for (size_t index = 0; index < renders->size(); ++index) {
    // A fresh copy for each render keeps one render's fields from reaching the next.
    RenderRequest render = defaults;
    // Set before the fields are read, so a given prefix replaces it. Without one, render 0 writes
    // files starting "render-0-".
    render.prefix = resolvedPath("render-" + std::to_string(index), jobDirectory);
    const FieldContext context{"render " + std::to_string(index), jobDirectory, error};
    // The fields have to be read first, since checkRender judges the finished combination.
    if (!readRenderFields((*renders)[index], context, true, render) || !checkRender(render, context, prefixes, index)) {
      // Drops the renders already accepted, so a caller does not get part of a job.
      job.renders.clear();
      return false;
    }
    job.renders.push_back(std::move(render));
  }
  return true;
}
