// The job run: one window, each render's model and pose, its view rendered into pictures, its
// keypoints found, and its files handed to the writer.

#include "app/RenderJobRun.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "app/ImageScene.h"
#include "imagegen/CurrentView.h"
#include "imagegen/OpenPoseRead.h"
#include "posing/FitToKeypoints.h"
#include "state/InteractionState.h"
#include "state/Session.h"
#include "imagegen/RenderWriter.h"
#include "model/Model.h"
#include "model/PoseFile.h"
#include "posing/PoseAcrossRests.h"
#include "motion/MotionImport.h"
#include "os/Termination.h"

namespace {

constexpr const char* programName = "glilvan-render";

// Puts the model (read from modelPath) in the pose the motion at path gives it at time,
// keeping the keys made for that model and motion for the renders after it.
bool poseFromMotion(Model& model, const std::string& modelPath, const std::string& path, double time,
                    MotionCache& cache, std::string& error) {
  if (cache.modelPath != modelPath || cache.motionPath != path) {
    cache = MotionCache{};
    std::vector<Quaternion> rest(model.bones.size());
    for (size_t b = 0; b < rest.size(); ++b) rest[b] = model.bones[b].restOrientation;
    if (readMotionFile(path, model, rest, {}, cache.keys, error) != FileReadResult::Read) return false;
    cache.modelPath = modelPath;
    cache.motionPath = path;
  }
  std::vector<Quaternion> pose(model.bones.size());
  evaluatePose(cache.keys, time, pose, model.position);
  for (size_t b = 0; b < pose.size(); ++b) model.bones[b].orientation = pose[b];
  return true;
}

std::vector<std::string> castPaths(const RenderRequest& request) {
  std::vector<std::string> paths;
  for (const PlacedModel& placed : request.models) paths.push_back(placed.modelPath);
  return paths;
}

// Poses and places each of the scene's models as the render's models list says.
bool placeCast(Session& session, const RenderRequest& request, MotionCache& motions, std::string& error) {
  for (size_t m = 0; m < request.models.size(); ++m) {
    const PlacedModel& placed = request.models[m];
    Model& model = session.models[m];
    const bool posed = placed.posePath.empty()
                           ? placed.motionPath.empty() || poseFromMotion(model, placed.modelPath, placed.motionPath,
                                                                         placed.motionTime, motions, error)
                           : readPoseAcrossRests(model, placed.posePath, error) == FileReadResult::Read;
    if (!posed) {
      error = "models[" + std::to_string(m) + "]: " + error;
      return false;
    }
    model.position = model.position + placed.position;
    if (placed.heading == 0.0) continue;
    Bone& root = model.bone(0);
    const Quaternion turn = Quaternion::axisAngle(Vector3{0.0, 1.0, 0.0}, placed.heading * degreesToRadians);
    root.orientation = turn * root.orientation;
    root.orientation.normalize();
  }
  return true;
}

// Whether every model of the selected renders (their models lists too) opens and every motion
// can be put on its model, checked before anything is drawn so that a job that cannot be done
// writes nothing. Each model opens once here, its motions right after it; motions keeps the keys checked last, so
// a job of one model and one motion reads the motion once.
bool checkModelsAndMotions(Session& session, const RenderJob& job, const std::vector<size_t>& selected,
                           MotionCache& motions, std::string& error) {
  std::set<std::string> opened;
  std::set<std::pair<std::string, std::string>> placed;
  const auto failAt = [&](size_t index) {
    error = "render " + std::to_string(index) + ": " + error;
    return false;
  };
  for (size_t first : selected) {
    const std::string& modelPath = job.renders[first].modelPath;
    if (!job.renders[first].models.empty() || !opened.insert(modelPath).second) continue;
    if (!useImageModel(session, modelPath, error)) return failAt(first);
    for (size_t index : selected) {
      const RenderRequest& request = job.renders[index];
      if (request.modelPath != modelPath || request.motionPath.empty()) continue;
      if (!placed.insert({modelPath, request.motionPath}).second) continue;
      if (!poseFromMotion(*session.interaction.currentModel, modelPath, request.motionPath, 0.0, motions, error)) {
        return failAt(index);
      }
    }
  }
  for (size_t index : selected) {
    const RenderRequest& request = job.renders[index];
    if (request.models.empty()) continue;
    if (!useImageCast(session, castPaths(request), error) || !placeCast(session, request, motions, error)) {
      return failAt(index);
    }
  }
  return true;
}

// A render of several characters: every model of its list drawn together, one person each.
bool renderCast(Session& session, const RenderRequest& request, FaceCache& faces, MotionCache& motions,
                RenderResult& result, std::string& error) {
  const std::vector<std::string> paths = castPaths(request);
  if (!useImageCast(session, paths, error)) return false;
  if (faces.castPaths != paths) {
    faces.castPoints.clear();
    for (size_t m = 0; m < paths.size(); ++m) {
      faces.castPoints.push_back(restFacePoints(session.models[m], session.imageCast.archives[m]));
    }
    faces.castPaths = paths;
  }
  if (!placeCast(session, request, motions, error)) return false;
  renderCurrentView(session.models, session.sceneGl, session.interaction, request, faces.castPoints, result);
  return true;
}

// Puts the model on the keypoints of the request's fit, seen in a picture of the request's
// size, and gives back the request with the camera the fit found.
bool poseFromFit(Model& model, const FacePoints& face, const RenderRequest& request, RenderRequest& fitted,
                 std::string& error) {
  PersonKeypoints person;
  if (!readOpenPoseFile(request.fitPath, request.fitPerson, person, error)) return false;
  const ViewImage image{request.width, request.height, request.camera.fieldOfView};
  KeypointFit fit;
  if (!fitToKeypoints(model, face, keypointsInViewport(person, image.width, image.height),
                      handsInViewport(person, image.width, image.height), image, fit, error)) {
    error = request.fitPath + ": " + error;
    return false;
  }
  for (size_t b = 0; b < fit.orientations.size(); ++b) model.bones[b].orientation = fit.orientations[b];
  model.position = fit.position;
  fitted = request;
  fitted.camera.yaw = fit.camera.yaw;
  fitted.camera.pitch = fit.camera.pitch;
  fitted.camera.distance = fit.camera.distance;
  fitted.camera.distanceGiven = true;
  fitted.camera.orbitCharacter = false;
  return true;
}

}  // namespace

std::vector<size_t> shardRenders(const RenderJob& job, const RenderShard& shard) {
  std::vector<size_t> held;
  for (size_t i = 0; i < job.renders.size(); ++i) {
    if (shard.holds(i)) held.push_back(i);
  }
  return held;
}

bool renderRequest(Session& session, const RenderRequest& request, FaceCache& faces, MotionCache& motions,
                   RenderResult& result, std::string& error) {
  if (!request.models.empty()) return renderCast(session, request, faces, motions, result, error);
  if (!useImageModel(session, request.modelPath, error)) return false;
  Model& model = *session.interaction.currentModel;
  if (faces.modelPath != request.modelPath) {
    faces.points = restFacePoints(model, session.archiveBytes);
    faces.modelPath = request.modelPath;
  }
  if (!request.posePath.empty() && readPoseAcrossRests(model, request.posePath, error) != FileReadResult::Read) {
    return false;
  }
  if (!request.motionPath.empty() &&
      !poseFromMotion(model, request.modelPath, request.motionPath, request.motionTime, motions, error)) {
    return false;
  }
  if (!request.fitPath.empty()) {
    RenderRequest fitted;
    if (!poseFromFit(model, faces.points, request, fitted, error)) return false;
    renderCurrentView(session.models, session.sceneGl, session.interaction, fitted, {faces.points}, result);
    return true;
  }
  renderCurrentView(session.models, session.sceneGl, session.interaction, request, {faces.points}, result);
  return true;
}

RenderRunEnd runRenderShare(Session& session, const RenderJob& job, const RenderShard& shard,
                            const RenderHandout& handout, const std::function<bool()>& beforeRenders) {
  RenderRunEnd end;
  const std::vector<size_t> selected = shardRenders(job, shard);
  int width = 1;
  int height = 1;
  // The window is as large as the whole job's largest render, whatever the shard: the
  // rasteriser's results depend (by a level here and there) on the size of the surface drawn
  // into, and every shard must give the bytes the whole job gives.
  for (const RenderRequest& request : job.renders) {
    width = std::max(width, request.width);
    height = std::max(height, request.height);
  }
  end.selected = selected.size();
  if (selected.empty()) {
    end.checked = true;
    return end;
  }
  end.status = 1;
  os::setForcedEndStatus(1);
  if (!startImageScene(session, programName, job.renders[selected.front()].modelPath, width, height)) {
    end.stopped = os::terminationRequested();
    if (end.stopped) end.error = "stopped by a termination signal before the first render";
    return end;
  }
  MotionCache motions;
  if (!checkModelsAndMotions(session, job, selected, motions, end.error)) {
    endImageScene(session);
    return end;
  }
  end.checked = true;
  if (!beforeRenders()) {
    end.stopped = os::terminationRequested();
    endImageScene(session);
    return end;
  }
  RenderWriter writer;
  startRenderWriter(writer);
  FaceCache faces;
  bool ok = true;
  bool stopped = false;
  for (size_t taken = handout.next(); taken < selected.size(); taken = handout.next()) {
    stopped = os::terminationRequested();
    if (stopped) break;
    const size_t index = selected[taken];
    RenderResult result;
    if (!renderRequest(session, job.renders[index], faces, motions, result, end.error)) {
      end.error = "render " + std::to_string(index) + ": " + end.error;
    } else if (queueRender(writer, std::move(result), end.error)) {
      ++end.written;
      continue;
    }
    end.failedRender = index;
    handout.giveUp();
    ok = false;
    break;
  }
  // Stopped early, the job is not done: a scheduler must not take it for done.
  if (stopped) {
    end.error = "stopped by a termination signal after " + std::to_string(end.written) + " of " +
                std::to_string(selected.size()) + " renders (their files are written)";
    end.stopped = true;
    ok = false;
  }
  std::string writeError;
  // A stopped job ends at once: flushing to the disk can take longer than a signal allows.
  const WriterEnd writerEnd = os::terminationRequested() ? WriterEnd::WithoutFlush : WriterEnd::FlushToDisk;
  if (!finishRenderWriter(writer, writerEnd, writeError) && ok) {
    end.error = writeError;
    ok = false;
  }
  endImageScene(session);
  if (ok) end.status = 0;
  return end;
}

void reportRenderRunEnd(const RenderRunEnd& end, std::ostream& err) {
  if (!end.error.empty()) err << programName << ": " << end.error << '\n';
}

int runRenderJob(Session& session, const RenderJob& job, const RenderShard& shard, std::ostream& err) {
  size_t next = 0;
  const RenderHandout inOrder{[&] { return next++; }, [] {}};
  const auto clearLeftovers = [&] {
    removeLeftoverTemporaries(job.renders, shardRenders(job, shard));
    return true;
  };
  const RenderRunEnd end = runRenderShare(session, job, shard, inOrder, clearLeftovers);
  reportRenderRunEnd(end, err);
  return end.status;
}
