#pragma once

#include <ostream>

#include "imagegen/OpenPoseKeypoints.h"
#include "imagegen/RenderFiles.h"
#include "imagegen/RenderJob.h"
#include "imagegen/RenderShard.h"
#include "motion/PoseKeys.h"

struct Session;

// The face points of the model last rendered, found again only when the model file changes.
struct FaceCache {
  std::string modelPath;
  FacePoints points;
};

// The keys a motion gave the model last rendered with it, made again only when either changes.
struct MotionCache {
  std::string modelPath;
  std::string motionPath;
  PoseKeys keys;
};

// Poses the request's model (rest pose, then its pose file or its motion's pose at its time) on
// the open image scene and renders its view into result, keypoints and legend included, ready
// for the writer. Returns false with error saying why when the model, the pose or the motion
// cannot be used.
bool renderRequest(Session& session, const RenderRequest& request, FaceCache& faces, MotionCache& motions,
                   RenderResult& result, std::string& error);

// Renders the job's renders that belong to shard, in order, on one offscreen window as large as
// the largest render of the whole job, each written by the writer thread while the next is
// drawn, after checking that each of their models opens and each motion fits its model (a
// job that fails that check writes nothing). Returns the exit status: 0 when every file was
// written, 1 (with the reason on err, prefixed "glilvan-render: ") when the window, a model,
// a pose, a motion or a file failed, or a termination signal stopped the job early.
int runRenderJob(Session& session, const RenderJob& job, const RenderShard& shard, std::ostream& err);
