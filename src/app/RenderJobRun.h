#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "imagegen/OpenPoseKeypoints.h"
#include "imagegen/RenderFiles.h"
#include "imagegen/RenderJob.h"
#include "imagegen/RenderShard.h"
#include "motion/PoseKeys.h"

struct Session;

// The face points of the model last rendered, found again only when the model file changes;
// those of the several models last rendered together, found again when their files change.
struct FaceCache {
  std::string modelPath;
  FacePoints points;
  std::vector<std::string> castPaths;
  std::vector<FacePoints> castPoints;
};

// The keys a motion gave the model last rendered with it, made again only when either changes.
struct MotionCache {
  std::string modelPath;
  std::string motionPath;
  PoseKeys keys;
};

// Poses the request's model (rest pose, then its pose file or its motion's pose at its time),
// or each model of its models list, placed and turned as the list says, on the open image
// scene and renders its view into result, keypoints and legend included, ready for the
// writer. Returns false with error saying why when a model, a pose or a motion cannot be used.
bool renderRequest(Session& session, const RenderRequest& request, FaceCache& faces, MotionCache& motions,
                   RenderResult& result, std::string& error);

// How a run of a job's renders ended.
struct RenderRunEnd {
  int status = 0;                  // 0 when every file was written, else 1
  bool checked = false;            // the window opened and every model and motion passed the check
  bool stopped = false;            // a termination signal ended the run early
  size_t written = 0;              // renders handed to the writer
  size_t selected = 0;             // renders the shard holds
  size_t failedRender = SIZE_MAX;  // the index of the render that failed, if one did
  std::string error;               // what went wrong, without the program's name; empty once said
};

// How a run takes its renders, so that several processes can share one shard: next gives the
// position, in the shard's order, of the render to draw next (the shard's size or more once
// none is left; each position to one taker only); giveUp, called when a render fails, leaves
// none for any taker after it, so that the renders before the failed one are drawn and no
// new one is started.
struct RenderHandout {
  std::function<size_t()> next;
  std::function<void()> giveUp;
};

// Renders the job's renders that belong to shard as handout gives them out, on one offscreen
// window as large as the largest render of the whole job and opened with the model of the
// shard's first render (a failure to open that model says the same in every taker), each
// written by the writer thread while the next is drawn, after checking that each of the
// shard's models opens and each motion fits its model (a job that fails that check writes
// nothing). Once that check has passed, beforeRenders says whether to go on: false ends the
// run with nothing written (stopped, when a termination signal came). Whoever runs the renders
// clears what a killed run of them left (removeLeftoverTemporaries) once, before the first is
// drawn: in one process beforeRenders does it, over several the process that starts them.
RenderRunEnd runRenderShare(Session& session, const RenderJob& job, const RenderShard& shard,
                            const RenderHandout& handout, const std::function<bool()>& beforeRenders);

// The run's message on err, prefixed "glilvan-render: ", when it has one.
void reportRenderRunEnd(const RenderRunEnd& end, std::ostream& err);

// The indices of the job's renders that belong to shard, in order.
std::vector<size_t> shardRenders(const RenderJob& job, const RenderShard& shard);

// Runs the shard's renders in this process, in order, as runRenderShare does and returns the exit
// status: 0 when every file was written, 1 (with the reason on err) when the window, a model,
// a pose, a motion or a file failed, or a termination signal stopped the job early.
int runRenderJob(Session& session, const RenderJob& job, const RenderShard& shard, std::ostream& err);
