#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render/ImageSet.h"
#include "imagegen/OpenPoseKeypoints.h"
#include "imagegen/RenderJob.h"
#include "os/AtomicFile.h"

// Everything one render produced, to be encoded and written: its request, its pictures, its
// people's keypoints, the bones' names and pick colours for the segmentation legend, and the
// pick colours of the hands' bones.
struct RenderResult {
  RenderRequest request;
  RenderedImages images;
  std::vector<OpenPosePerson> people;  // one for each person drawn, in order
  std::vector<std::string> boneNames;
  std::vector<std::array<uint8_t, 3>> boneColors;
  std::vector<std::array<uint8_t, 3>> handColors;  // every hand bone's and every bone's below one
};

// One file of a render: where it goes and its whole contents.
using OutputFile = os::WholeFile;

// How many bytes a grey sample of a depth picture takes.
enum class DepthBytes { One, Two };

// The grey depth picture: the nearest drawn point white (255, or 65535 in two bytes, most
// significant first), the farthest 1, linear in eye distance between, background (distance 0)
// 0; every drawn point white when all lie at one distance.
std::vector<uint8_t> depthPicture(const std::vector<float>& eyeDepth, DepthBytes bytes);

// The depth picture kept where the segmentation (pick colours, red, green and blue a pixel)
// shows one of handColors, 0 elsewhere.
std::vector<uint8_t> handsOnly(std::vector<uint8_t> depth, const std::vector<uint8_t>& segmentation,
                               const std::vector<std::array<uint8_t, 3>>& handColors);

// The segmentation as ADE20K's label colours draw it: every pixel of the character (any
// colour but black in the pick colours) in its person colour, 150, 5, 61; black elsewhere.
std::vector<uint8_t> ade20kPicture(const std::vector<uint8_t>& segmentation);

// The OpenPose JSON of the people's keypoints, in order, on a canvas of width × height: each
// person's pose_keypoints_2d, face_keypoints_2d, hand_left_keypoints_2d and
// hand_right_keypoints_2d, x, y and confidence a point.
std::string openPoseJson(const std::vector<OpenPosePerson>& people, int width, int height);

// The segmentation legend: the background colour and each bone's index, name and colour.
std::string segmentationLegendJson(const std::vector<std::string>& boneNames,
                                   const std::vector<std::array<uint8_t, 3>>& boneColors);

// Encodes every output result's request asks for into files named PREFIX-NAME.png or .json,
// in the order of outputNames, the pictures on threads of their own at once. Returns false
// with what went wrong in error.
bool encodeRenderFiles(const RenderResult& result, std::vector<OutputFile>& files, std::string& error);

// The paths of the files request writes, in the order encodeRenderFiles makes them.
std::vector<std::string> renderFilePaths(const RenderRequest& request);

// Removes what a run of the same renders killed before it could clean up left beside their
// files: the temporary files that writing each of them makes (see os::isTemporaryOf). Only the
// renders' own files' temporaries are touched, so runs of other renders into the same folders
// go on undisturbed.
void removeLeftoverTemporaries(const std::vector<RenderRequest>& renders, const std::vector<size_t>& selected);
