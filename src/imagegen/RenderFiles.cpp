// A render's pictures and points turned into the bytes of its files.

#include "imagegen/RenderFiles.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <map>
#include <set>
#include <thread>

#include "imagegen/OpenPoseDrawing.h"
#include "os/PngFile.h"

namespace {

using Json = nlohmann::ordered_json;

// Joins the prefix, a hyphen, the output's name and the extension: prefix "out/m" and an output
// named "color" give "out/m-color.png". The enum's value is the index into outputNames, so both
// must keep the same order. encodeRenderFiles and renderFilePaths both take their names from here,
// so what is written and what is cleaned up agree.
std::string outputPath(const RenderRequest& request, ImageOutput output, const char* extension) {
  return request.prefix + "-" + outputNames[static_cast<size_t>(output)] + extension;
}

// One picture to encode into the file at files[slot], from pixels the render (or its own
// buffer, for the pictures made here) holds.
struct PictureToEncode {
  // An index and not a pointer, because files still grows while the list is being built and its
  // elements may move.
  size_t slot = 0;
  os::PngPixels layout = os::PngPixels::Rgb8;
  // Null for a picture made here, whose bytes lie in own. Otherwise it points into the render's
  // images, which must outlive the encoding.
  const uint8_t* pixels = nullptr;
  std::vector<uint8_t> own;
  // Set by the thread that encodes this picture and read after the join; empty means it went well.
  std::string error;
};

// Puts an empty file for the output in place and the picture that fills it on the list.
void addPng(const RenderResult& result, ImageOutput output, os::PngPixels layout, const uint8_t* pixels,
            std::vector<OutputFile>& files, std::vector<PictureToEncode>& pictures) {
  files.push_back({outputPath(result.request, output, ".png"), {}});
  PictureToEncode& picture = pictures.emplace_back();
  // The file was pushed just above, so it is the last one. Pushing the picture first would break
  // nothing, but reading the size before the push would be off by one.
  picture.slot = files.size() - 1;
  picture.layout = layout;
  picture.pixels = pixels;
}

// A text is complete when it is added, so it goes straight into files and needs no place on the
// encoding list.
void addText(const RenderResult& result, ImageOutput output, const char* suffix, std::string text,
             std::vector<OutputFile>& files) {
  files.push_back({outputPath(result.request, output, suffix), std::move(text)});
}

// std::lround of a value from 1 up, without its call: the fraction above the whole part is
// exact there (the two are within a factor of two), so the comparison rounds as lround does.
unsigned roundedHalfUp(double value) {
  // The cast drops the fraction: 127.5 gives 127 with 0.5 over and so 128, while 127.4 stays 127.
  // A negative value must not come in, as its cast to unsigned is undefined.
  const auto whole = static_cast<unsigned>(value);
  return whole + (value - whole >= 0.5 ? 1u : 0u);
}

}  // namespace

// Two passes: the first finds the range of the drawn depths, the second maps them onto it. In one
// byte, depths 2, 3 and 4 have shares 1, 0.5 and 0 and become 255, 128 and 1.
std::vector<uint8_t> depthPicture(const std::vector<float>& eyeDepth, DepthBytes bytes) {
  float nearest = 0.0f;
  float farthest = 0.0f;
  for (float d : eyeDepth) {
    // Background has to be left out here, or its 0 would spoil the range.
    if (d <= 0.0f) continue;
    // 0 stands for "none found yet", which works because the depths that get this far are above 0.
    nearest = nearest == 0.0f ? d : std::min(nearest, d);
    farthest = std::max(farthest, d);
  }
  const size_t sampleBytes = bytes == DepthBytes::Two ? 2 : 1;
  const double white = bytes == DepthBytes::Two ? 65535.0 : 255.0;
  std::vector<uint8_t> picture(eyeDepth.size() * sampleBytes, 0);
  const double span = static_cast<double>(farthest) - static_cast<double>(nearest);
  for (size_t i = 0; i < eyeDepth.size(); ++i) {
    if (eyeDepth[i] <= 0.0f) continue;
    // With a span of 0 the division would be 0 / 0, so the share is set to 1, which is white.
    const double share = span > 0.0 ? (static_cast<double>(farthest) - eyeDepth[i]) / span : 1.0;
    // The 1 keeps the farthest drawn point apart from the background's 0. The result runs from 1
    // to white, so it fits the sample and meets what roundedHalfUp needs.
    const auto value = roundedHalfUp(1.0 + share * (white - 1.0));
    if (sampleBytes == 1) {
      picture[i] = static_cast<uint8_t>(value);
      continue;
    }
    // 16-bit PNG samples have their high byte first: 0x1234 is stored as 0x12, 0x34.
    picture[i * 2] = static_cast<uint8_t>(value >> 8);
    picture[i * 2 + 1] = static_cast<uint8_t>(value & 0xffu);
  }
  return picture;
}

std::vector<uint8_t> ade20kPicture(const std::vector<uint8_t>& segmentation) {
  static constexpr uint8_t person[3] = {150, 5, 61};
  std::vector<uint8_t> picture(segmentation.size(), 0);
  // Adding to i, not subtracting from the size, keeps an empty picture from wrapping round. An
  // incomplete pixel at the end would stay black.
  for (size_t i = 0; i + 2 < segmentation.size(); i += 3) {
    if ((segmentation[i] | segmentation[i + 1] | segmentation[i + 2]) == 0) continue;
    picture[i] = person[0];
    picture[i + 1] = person[1];
    picture[i + 2] = person[2];
  }
  return picture;
}

// Takes the depth picture by value, so it can be blanked in place and handed back. The loop reads
// one byte as one pixel, so the picture must be made with DepthBytes::One.
std::vector<uint8_t> handsOnly(std::vector<uint8_t> depth, const std::vector<uint8_t>& segmentation,
                               const std::vector<std::array<uint8_t, 3>>& handColors) {
  // A set makes the lookup for each pixel quick however many bones there are, and colours given
  // twice do no harm.
  const std::set<std::array<uint8_t, 3>> hands(handColors.begin(), handColors.end());
  for (size_t i = 0; i < depth.size(); ++i) {
    const size_t at = i * 3;
    // A pixel beyond the segmentation's end counts as no hand and is blanked.
    const bool hand = at + 2 < segmentation.size() &&
                      hands.count({segmentation[at], segmentation[at + 1], segmentation[at + 2]}) > 0;
    if (!hand) depth[i] = 0;
  }
  return depth;
}

std::string openPoseJson(const std::vector<OpenPosePerson>& people, int width, int height) {
  // Flattens a list of points into x, y, confidence triples, so two points give six numbers. It is
  // generic so that body, face and hand lists can share it.
  const auto values = [](const auto& points) {
    Json list = Json::array();
    for (const Keypoint& k : points) {
      list.push_back(k.x);
      list.push_back(k.y);
      list.push_back(k.confidence);
    }
    return list;
  };
  Json persons = Json::array();
  for (const OpenPosePerson& points : people) {
    // The ordered JSON type writes keys in the order they are set here.
    Json person;
    person["pose_keypoints_2d"] = values(points.body);
    person["face_keypoints_2d"] = values(points.face);
    person["hand_left_keypoints_2d"] = values(points.leftHand);
    person["hand_right_keypoints_2d"] = values(points.rightHand);
    persons.push_back(std::move(person));
  }
  Json root;
  root["version"] = 1.3;
  root["people"] = std::move(persons);
  root["canvas_width"] = width;
  // With the canvas given, a reader can take the picture's bounds from it and need not work out a
  // box round the points.
  root["canvas_height"] = height;
  return root.dump() + "\n";
}

std::string segmentationLegendJson(const std::vector<std::string>& boneNames,
                                   const std::vector<std::array<uint8_t, 3>>& boneColors) {
  Json bones = Json::array();
  // Stops at the shorter list, so a name without a colour, or a colour without a name, is left
  // out.
  for (size_t i = 0; i < boneNames.size() && i < boneColors.size(); ++i) {
    Json bone;
    bone["index"] = i;
    bone["name"] = boneNames[i];
    bone["color"] = boneColors[i];
    bones.push_back(std::move(bone));
  }
  Json root;
  root["background"] = Json::array({0, 0, 0});
  root["bones"] = std::move(bones);
  return root.dump(1) + "\n";
}

// Works in two stages: first it lists the files and gathers or makes the raw pixels, then it
// encodes the pictures in parallel. The order of the blocks sets the order of files, and
// renderFilePaths must follow it.
bool encodeRenderFiles(const RenderResult& result, std::vector<OutputFile>& files, std::string& error) {
  files.clear();
  const RenderRequest& request = result.request;
  const RenderedImages& images = result.images;
  std::vector<PictureToEncode> pictures;
  pictures.reserve(imageOutputCount);
  if (request.writes(ImageOutput::Color)) {
    addPng(result, ImageOutput::Color, os::PngPixels::Rgb8, images.color.data(), files, pictures);
  }
  if (request.writes(ImageOutput::OpenPose)) {
    // For this output the JSON comes before the picture; for the segmentation it comes after.
    // renderFilePaths repeats both orders.
    addText(result, ImageOutput::OpenPose, ".json", openPoseJson(result.people, images.width, images.height), files);
    addPng(result, ImageOutput::OpenPose, os::PngPixels::Rgb8, nullptr, files, pictures);
    // back() is the picture just added, so its buffer has to be filled before the next addPng.
    drawOpenPose(result.people, OpenPoseParts::Body, images.width, images.height, pictures.back().own);
  }
  if (request.writes(ImageOutput::Depth)) {
    addPng(result, ImageOutput::Depth, os::PngPixels::Grey8, nullptr, files, pictures);
    pictures.back().own = depthPicture(images.eyeDepth, DepthBytes::One);
  }
  if (request.writes(ImageOutput::Normal)) {
    addPng(result, ImageOutput::Normal, os::PngPixels::Rgb8, images.normal.data(), files, pictures);
  }
  if (request.writes(ImageOutput::Segmentation)) {
    addPng(result, ImageOutput::Segmentation, os::PngPixels::Rgb8, images.segmentation.data(), files, pictures);
    addText(result, ImageOutput::Segmentation, ".json", segmentationLegendJson(result.boneNames, result.boneColors),
            files);
  }
  if (request.writes(ImageOutput::Depth16)) {
    addPng(result, ImageOutput::Depth16, os::PngPixels::Grey16, nullptr, files, pictures);
    pictures.back().own = depthPicture(images.eyeDepth, DepthBytes::Two);
  }
  if (request.writes(ImageOutput::SegmentationAde20k)) {
    addPng(result, ImageOutput::SegmentationAde20k, os::PngPixels::Rgb8, nullptr, files, pictures);
    pictures.back().own = ade20kPicture(images.segmentation);
  }
  if (request.writes(ImageOutput::OpenPoseHand)) {
    addPng(result, ImageOutput::OpenPoseHand, os::PngPixels::Rgb8, nullptr, files, pictures);
    drawOpenPose(result.people, OpenPoseParts::BodyAndHands, images.width, images.height, pictures.back().own);
  }
  if (request.writes(ImageOutput::OpenPoseFull)) {
    addPng(result, ImageOutput::OpenPoseFull, os::PngPixels::Rgb8, nullptr, files, pictures);
    drawOpenPose(result.people, OpenPoseParts::Full, images.width, images.height, pictures.back().own);
  }
  if (request.writes(ImageOutput::DepthHands)) {
    addPng(result, ImageOutput::DepthHands, os::PngPixels::Grey8, nullptr, files, pictures);
    pictures.back().own =
        handsOnly(depthPicture(images.eyeDepth, DepthBytes::One), images.segmentation, result.handColors);
  }
  // Each picture on a thread of its own: encoding is most of a set's work after the render.
  std::vector<std::thread> encoders;
  // Both lists have stopped growing by now, so references into them hold. Each thread writes to
  // its own picture and its own file, which is why no lock is needed.
  for (PictureToEncode& picture : pictures) {
    encoders.emplace_back([&images, &files, &picture] {
      // Chosen here and not in addPng, because own is filled after the picture is put on the list.
      const uint8_t* pixels = picture.pixels != nullptr ? picture.pixels : picture.own.data();
      if (!os::encodePngPixels(images.width, images.height, picture.layout, pixels, files[picture.slot].bytes,
                               picture.error, os::PngEffort::Fast)) {
        picture.error = files[picture.slot].path + ": " + picture.error;
      }
    });
  }
  // The joins must come before any return: destroying a thread that is still joinable ends the
  // program, and the errors may not be read while threads write them.
  for (std::thread& encoder : encoders) encoder.join();
  // Reports the first failure in list order, whichever thread finished first. On failure files can
  // hold a mix of finished and unfinished contents.
  for (const PictureToEncode& picture : pictures) {
    if (picture.error.empty()) continue;
    error = picture.error;
    return false;
  }
  return true;
}

std::vector<std::string> renderFilePaths(const RenderRequest& request) {
  std::vector<std::string> paths;
  for (size_t i = 0; i < outputNames.size(); ++i) {
    const auto output = static_cast<ImageOutput>(i);
    if (!request.writes(output)) continue;
    if (output == ImageOutput::OpenPose) paths.push_back(outputPath(request, output, ".json"));
    paths.push_back(outputPath(request, output, ".png"));
    if (output == ImageOutput::Segmentation) paths.push_back(outputPath(request, output, ".json"));
  }
  return paths;
}

void removeLeftoverTemporaries(const std::vector<RenderRequest>& renders, const std::vector<size_t>& selected) {
  // Grouped by folder, so a folder shared by several renders is listed once.
  std::map<std::string, std::set<std::string>> namesByFolder;
  // The indexes are used without a check, so they must lie within renders.
  for (const size_t index : selected) {
    for (const std::string& path : renderFilePaths(renders[index])) {
      // Without a slash rfind gives npos, and npos + 1 is 0, so the whole path is the name.
      namesByFolder[folderOfPath(path)].insert(path.substr(path.rfind('/') + 1));
    }
  }
  for (const auto& [folder, names] : namesByFolder) {
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) continue;
    std::vector<std::string> leftovers;
    while (const dirent* entry = readdir(directory)) {
      const std::string name = entry->d_name;
      const size_t dot = name.rfind('.');
      if (dot == std::string::npos) continue;
      // Cutting at the last dot must leave one of the renders' file names: "m-color.png.x" is
      // looked up as "m-color.png". isTemporaryOf then decides on the full name.
      const auto owner = names.find(name.substr(0, dot));
      if (owner != names.end() && os::isTemporaryOf(name, *owner)) leftovers.push_back(folder + "/" + name);
    }
    closedir(directory);
    // Removed after the listing is closed, so the folder does not change while it is being read.
    for (const std::string& path : leftovers) unlink(path.c_str());
  }
}
