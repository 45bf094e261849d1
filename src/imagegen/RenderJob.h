#pragma once

#include <array>
#include <string>
#include <vector>

#include "math/Vector3.h"
#include "render/ImageSet.h"

// The files a render can write, in the order of outputNames.
enum class ImageOutput {
  Color,
  OpenPose,
  Depth,
  Normal,
  Segmentation,
  Depth16,
  SegmentationAde20k,
  OpenPoseHand,
  OpenPoseFull,
  DepthHands
};
inline constexpr int imageOutputCount = 10;

// The name of each output in a job file and in its files' names, by ImageOutput.
inline constexpr std::array<const char*, imageOutputCount> outputNames{"color",
                                                                       "openpose",
                                                                       "depth",
                                                                       "normal",
                                                                       "segmentation",
                                                                       "depth16",
                                                                       "segmentation_ade20k",
                                                                       "openpose_hand",
                                                                       "openpose_full",
                                                                       "depth_hands"};

// What a render writes when its job names no outputs: the first five.
inline constexpr std::array<bool, imageOutputCount> defaultOutputs{true,  true,  true,  true,  true,
                                                                   false, false, false, false, false};

// One of several characters a render draws together: its model, its pose, and where it stands.
struct PlacedModel {
  std::string modelPath;   // an archive, or a glTF model (.glb or .gltf)
  std::string posePath;    // a pose file; empty: the model's rest pose (or the motion's)
  std::string motionPath;  // a BVH motion the model takes its pose from, at motionTime; empty: none
  double motionTime = 0.0;
  Vector3 position;      // added to the model's own position (its start, or the motion's)
  double heading = 0.0;  // degrees the whole model turns about the vertical through its root, + to its right
};

// One render of a job: a model posed and seen from one camera, and the files it writes.
struct RenderRequest {
  std::string modelPath;    // an archive, or a glTF model (.glb or .gltf)
  std::string posePath;     // a pose file; empty: the model's rest pose (or the motion's)
  std::string fitPath;      // an OpenPose JSON the model is fitted to, with the camera the fit finds; empty: none
  int fitPerson = 0;        // the JSON's person, counted from 0
  std::string motionPath;   // a BVH motion the model takes its pose from, at motionTime; empty: none
  double motionTime = 0.0;  // seconds into the motion
  // When not empty, the characters drawn together in place of the one of modelPath, posePath
  // and motionPath, in this order (the order of the OpenPose people and the legend's models).
  std::vector<PlacedModel> models;
  ImageCamera camera;
  int width = 512;
  int height = 512;
  std::array<bool, imageOutputCount> outputs = defaultOutputs;
  std::string prefix;  // every file is PREFIX-NAME.png or .json

  // Whether the render writes output.
  bool writes(ImageOutput output) const { return outputs[static_cast<size_t>(output)]; }
  // Whether it writes any of the outputs drawn from the people's keypoints.
  bool writesKeypoints() const {
    return writes(ImageOutput::OpenPose) || writes(ImageOutput::OpenPoseHand) || writes(ImageOutput::OpenPoseFull);
  }
};

// Every render of a job file, in the file's order.
struct RenderJob {
  std::vector<RenderRequest> renders;
};

// The folder that holds the file at path: "." for a bare name, "/" for one at the root.
std::string folderOfPath(const std::string& path);

// Parses and checks a whole job file's text. Relative paths (models, poses, prefixes) are
// taken from jobDirectory. Returns false with one message naming the render (by its index,
// or "defaults") and the field in error for bad JSON, an unknown field or output, a value of
// the wrong kind or out of range, a file that is not there, a prefix whose folder is not there
// or that two renders share, a motion that is not a readable BVH capture, a keypoint file
// that cannot be fitted (see readOpenPoseFile), more than one of a pose, a fit and a motion
// (in a render or in an entry of its models), and a render that names models beside its own
// model, pose, fit or motion.
bool parseRenderJob(const std::string& text, const std::string& jobDirectory, RenderJob& job, std::string& error);
