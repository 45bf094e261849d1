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

// Widens the box from low to high to take in k when it was found.
void extend(const Keypoint& k, double low[2], double high[2]) {
  if (!(k.confidence > 0.0)) return;
  low[0] = std::min(low[0], k.x);
  low[1] = std::min(low[1], k.y);
  high[0] = std::max(high[0], k.x);
  high[1] = std::max(high[1], k.y);
}

// The picture of points found, when the file gives no canvas: their box, a tenth of its
// height wider on every side.
void boundsOf(PersonKeypoints& person) {
  double low[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
  double high[2] = {std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
  for (const Keypoint& k : person.points) extend(k, low, high);
  for (const HandKeypoints* hand : {&person.hands.left, &person.hands.right}) {
    for (const Keypoint& k : *hand) extend(k, low, high);
  }
  const double margin = std::max(high[1] - low[1], 1.0) * 0.1;
  person.left = low[0] - margin;
  person.top = low[1] - margin;
  person.width = high[0] - low[0] + 2.0 * margin;
  person.height = high[1] - low[1] + 2.0 * margin;
}

// The point of values (numbers checked) from its first number at, all 0 when not found.
Keypoint pointAt(const Json& values, size_t at) {
  Keypoint k{values[at].get<double>(), values[at + 1].get<double>(), values[at + 2].get<double>()};
  if (!foundKeypoint(k)) k = Keypoint{};
  return k;
}

// Whether every entry of the list values is a number, else a message naming the list.
bool allNumbers(const Json& values, int person, const char* name, std::string& error) {
  for (const Json& v : values) {
    if (!v.is_number()) {
      return fail(error, "person " + std::to_string(person) + "'s \"" + name + "\" has an entry that is not a number");
    }
  }
  return true;
}

// The hand list name of entry into hand, when given: 21 points of three numbers.
bool readHand(const Json& entry, int person, const char* name, HandKeypoints& hand, std::string& error) {
  const auto values = entry.find(name);
  if (values == entry.end() || values->is_null() || (values->is_array() && values->empty())) return true;
  if (!values->is_array() || values->size() != 3 * handPointCount) {
    return fail(error, "person " + std::to_string(person) + "'s \"" + name + "\" is not a list of " +
                           std::to_string(3 * handPointCount) + " numbers (21 points)");
  }
  if (!allNumbers(*values, person, name, error)) return false;
  for (size_t i = 0; i < hand.size(); ++i) hand[i] = pointAt(*values, 3 * i);
  return true;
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
  if (!allNumbers(*values, person, "pose_keypoints_2d", error)) return false;
  PersonKeypoints read;
  for (size_t i = 0; i < read.points.size(); ++i)
    read.points[i] = pointAt(*values, 3 * (count == 75 ? static_cast<size_t>(body25Index[i]) : i));
  if (!readHand(entry, person, "hand_left_keypoints_2d", read.hands.left, error) ||
      !readHand(entry, person, "hand_right_keypoints_2d", read.hands.right, error)) {
    return false;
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

namespace {

// Moves the points found from the person's picture into the viewport's rectangle for it.
template <size_t Count>
void placeInViewport(const PersonKeypoints& person, const ImageRect& rect, std::array<Keypoint, Count>& points) {
  const double scale = person.height > 0.0 ? rect.height / person.height : 0.0;
  for (Keypoint& k : points) {
    if (!(k.confidence > 0.0)) continue;
    // Pixel centres sit at whole numbers in the picture and in the viewport alike.
    k.x = rect.x + (k.x - person.left + 0.5) * scale - 0.5;
    k.y = rect.y + (k.y - person.top + 0.5) * scale - 0.5;
  }
}

ImageRect viewportRect(const PersonKeypoints& person, int viewportWidth, int viewportHeight) {
  return referenceImageRect(SceneViewport{0, 0, viewportWidth, viewportHeight}, person.width, person.height);
}

}  // namespace

OpenPoseKeypoints keypointsInViewport(const PersonKeypoints& person, int viewportWidth, int viewportHeight) {
  OpenPoseKeypoints points = person.points;
  placeInViewport(person, viewportRect(person, viewportWidth, viewportHeight), points);
  return points;
}

HandPoints handsInViewport(const PersonKeypoints& person, int viewportWidth, int viewportHeight) {
  const ImageRect rect = viewportRect(person, viewportWidth, viewportHeight);
  HandPoints hands = person.hands;
  placeInViewport(person, rect, hands.left);
  placeInViewport(person, rect, hands.right);
  return hands;
}
