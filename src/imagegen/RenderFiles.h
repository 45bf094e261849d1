#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render/ImageSet.h"
#include "imagegen/OpenPoseKeypoints.h"
#include "imagegen/RenderJob.h"

// Everything one render produced, to be encoded and written: its request, its pictures, its
// keypoints and the bones' names and pick colours for the segmentation legend.
struct RenderResult {
  RenderRequest request;
  RenderedImages images;
  OpenPoseKeypoints keypoints{};
  std::vector<std::string> boneNames;
  std::vector<std::array<uint8_t, 3>> boneColors;
};

// One file of a render: where it goes and its whole contents.
struct OutputFile {
  std::string path;
  std::string bytes;
};

// The 16-bit grey depth picture, two bytes a pixel most significant first: the nearest drawn
// point 65535, the farthest 1, linear in eye distance between, background (distance 0) 0;
// every drawn point 65535 when all lie at one distance.
std::vector<uint8_t> depthPicture(const std::vector<float>& eyeDepth);

// The OpenPose JSON of one person's keypoints on a canvas of width × height.
std::string openPoseJson(const OpenPoseKeypoints& points, int width, int height);

// The segmentation legend: the background colour and each bone's index, name and colour.
std::string segmentationLegendJson(const std::vector<std::string>& boneNames,
                                   const std::vector<std::array<uint8_t, 3>>& boneColors);

// Encodes every output result's request asks for into files named PREFIX-NAME.png or .json,
// in the order of outputNames, the pictures on threads of their own at once. Returns false
// with what went wrong in error.
bool encodeRenderFiles(const RenderResult& result, std::vector<OutputFile>& files, std::string& error);
