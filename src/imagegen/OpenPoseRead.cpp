// OpenPose's JSON read back: one person's body points and the picture they were found in.

#include "imagegen/OpenPoseRead.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/SafeFileRead.h"
#include "state/SceneViewport.h"

namespace {

using Json = nlohmann::json;

// Where each COCO-18 point sits among BODY_25's 25 (which adds the middle of the hips after
// the wrists and six foot points at the end).
constexpr std::array<int, openPosePointCount> body25Index{0,  1,  2,  3,  4,  5,  6,  7,  9,
                                                          10, 11, 12, 13, 14, 15, 16, 17, 18};

bool fail(std::string& error, const std::string& message) {
  error = message;
  return false;
}

// The picture of points found, when the file gives no canvas: their box, a tenth of its
// height wider on every side.
void boundsOf(PersonKeypoints& person) {
  double low[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
  double high[2] = {std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
  for (const Keypoint& k : person.points) {
    if (!(k.confidence > 0.0)) continue;
    low[0] = std::min(low[0], k.x);
    low[1] = std::min(low[1], k.y);
    high[0] = std::max(high[0], k.x);
    high[1] = std::max(high[1], k.y);
  }
  const double margin = std::max(high[1] - low[1], 1.0) * 0.1;
  person.left = low[0] - margin;
  person.top = low[1] - margin;
  person.width = high[0] - low[0] + 2.0 * margin;
  person.height = high[1] - low[1] + 2.0 * margin;
}

// A positive finite number field of root, or none.
bool canvasSide(const Json& root, const char* name, double& side, bool& given, std::string& error) {
  const auto found = root.find(name);
  if (found == root.end()) return true;
  if (!found->is_number() || !(found->get<double>() > 0.0) || !std::isfinite(found->get<double>())) {
    return fail(error, std::string("its ") + name + " is not a positive number");
  }
  side = found->get<double>();
  given = true;
  return true;
}

}  // namespace

bool parseOpenPoseJson(std::string_view text, int person, PersonKeypoints& out, std::string& error) {
  const Json root = Json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded() || !root.is_object()) return fail(error, "not an OpenPose JSON: not a JSON object");
  const auto people = root.find("people");
  if (people == root.end() || !people->is_array()) return fail(error, "not an OpenPose JSON: no \"people\" list");
  if (people->empty()) return fail(error, "the file has no people");
  if (person < 0 || static_cast<size_t>(person) >= people->size()) {
    return fail(error, "the file has no person " + std::to_string(person) + " (it has " +
                           std::to_string(people->size()) + ", counted from 0)");
  }
  const Json& entry = (*people)[static_cast<size_t>(person)];
  const auto values = entry.is_object() ? entry.find("pose_keypoints_2d") : entry.end();
  if (!entry.is_object() || values == entry.end() || !values->is_array()) {
    return fail(error, "person " + std::to_string(person) + " has no \"pose_keypoints_2d\" list");
  }
  const size_t count = values->size();
  if (count != 3 * openPosePointCount && count != 75) {
    return fail(error, "person " + std::to_string(person) + " has " + std::to_string(count) +
                           " keypoint numbers: neither COCO-18's 54 nor BODY_25's 75");
  }
  for (const Json& v : *values) {
    if (!v.is_number()) return fail(error, "person " + std::to_string(person) + " has a keypoint that is not a number");
  }
  PersonKeypoints read;
  for (size_t i = 0; i < read.points.size(); ++i) {
    const size_t at = 3 * (count == 75 ? static_cast<size_t>(body25Index[i]) : i);
    Keypoint& k = read.points[i];
    k = {(*values)[at].get<double>(), (*values)[at + 1].get<double>(), (*values)[at + 2].get<double>()};
    if (!(k.confidence > 0.0) || !std::isfinite(k.x) || !std::isfinite(k.y) || !std::isfinite(k.confidence))
      k = Keypoint{};
  }
  for (const OpenPosePoint torso :
       {OpenPosePoint::LeftShoulder, OpenPosePoint::RightShoulder, OpenPosePoint::LeftHip, OpenPosePoint::RightHip}) {
    if (!(read.points[static_cast<size_t>(torso)].confidence > 0.0)) {
      return fail(error, "person " + std::to_string(person) +
                             " lacks some of the four torso points (both shoulders and both hips) a fit needs");
    }
  }
  bool widthGiven = false;
  bool heightGiven = false;
  if (!canvasSide(root, "canvas_width", read.width, widthGiven, error) ||
      !canvasSide(root, "canvas_height", read.height, heightGiven, error)) {
    return false;
  }
  if (!widthGiven || !heightGiven) boundsOf(read);
  out = read;
  return true;
}

bool readOpenPoseFile(const std::string& path, int person, PersonKeypoints& out, std::string& error) {
  std::vector<uint8_t> bytes;
  if (readRegularFile(path, poseFileLimit * 16, bytes, error) != FileReadResult::Read) return false;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!parseOpenPoseJson(text, person, out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

OpenPoseKeypoints keypointsInViewport(const PersonKeypoints& person, int viewportWidth, int viewportHeight) {
  const ImageRect rect =
      referenceImageRect(SceneViewport{0, 0, viewportWidth, viewportHeight}, person.width, person.height);
  const double scale = person.height > 0.0 ? rect.height / person.height : 0.0;
  OpenPoseKeypoints points = person.points;
  for (Keypoint& k : points) {
    if (!(k.confidence > 0.0)) continue;
    // Pixel centres sit at whole numbers in the picture and in the viewport alike.
    k.x = rect.x + (k.x - person.left + 0.5) * scale - 0.5;
    k.y = rect.y + (k.y - person.top + 0.5) * scale - 0.5;
  }
  return points;
}
