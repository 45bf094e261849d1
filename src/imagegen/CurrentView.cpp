#include "imagegen/CurrentView.h"

#include <vector>

#include "model/Model.h"
#include "model/ModelArchive.h"
#include "render/ImageSet.h"
#include "render/PickPass.h"
#include "state/InteractionState.h"

namespace {

ImagePasses passesOf(const RenderRequest& request) {
  ImagePasses passes;
  passes.color = request.writes(ImageOutput::Color);
  passes.normalAndDepth = request.writes(ImageOutput::Depth) || request.writes(ImageOutput::Normal) ||
                          request.writes(ImageOutput::Depth16);
  passes.segmentation = request.writes(ImageOutput::Segmentation) || request.writes(ImageOutput::SegmentationAde20k);
  return passes;
}

}  // namespace

void renderCurrentView(const std::vector<Model>& models, const std::vector<ModelGl>& sceneGl,
                       const InteractionState& interaction, const RenderRequest& request, const FacePoints& face,
                       RenderResult& result) {
  const Model& model = *interaction.currentModel;
  result.request = request;
  renderImageSet(models, sceneGl, interaction, request.camera, request.width, request.height, passesOf(request),
                 result.images);
  if (request.writes(ImageOutput::OpenPose)) result.keypoints = openPoseKeypoints(model, face, result.images.camera);
  result.boneNames.clear();
  result.boneColors.clear();
  if (!request.writes(ImageOutput::Segmentation)) return;
  for (int i = 0; i < model.boneCount(); ++i) {
    result.boneNames.push_back(model.bone(i).name);
    result.boneColors.push_back(pickColorOfBone(i));
  }
}

FacePoints restFacePoints(Model& model, const std::vector<uint8_t>& archive) {
  std::vector<Quaternion> pose;
  for (const Bone& bone : model.bones) pose.push_back(bone.orientation);
  const Vector3 position = model.position;
  model.applyBindPose(ModelArchive{archive.data()}, bindPoseSectionIndex);
  const FacePoints face = findFacePoints(model);
  for (size_t i = 0; i < pose.size(); ++i) model.bones[i].orientation = pose[i];
  model.position = position;
  return face;
}
