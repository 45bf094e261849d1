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
  passes.everyModel = !request.models.empty();
  return passes;
}

}  // namespace

void renderCurrentView(const std::vector<Model>& models, const std::vector<ModelGl>& sceneGl,
                       const InteractionState& interaction, const RenderRequest& request,
                       const std::vector<FacePoints>& faces, RenderResult& result) {
  result.request = request;
  const ImagePasses passes = passesOf(request);
  renderImageSet(models, sceneGl, interaction, request.camera, request.width, request.height, passes, result.images);
  // The people: the current model alone, or every model of the scene in its order.
  std::vector<const Model*> people{interaction.currentModel};
  if (passes.everyModel) {
    people.clear();
    for (const Model& model : models) people.push_back(&model);
  }
  result.people.clear();
  if (request.writes(ImageOutput::OpenPose)) {
    for (size_t p = 0; p < people.size() && p < faces.size(); ++p) {
      result.people.push_back(openPoseKeypoints(*people[p], faces[p], result.images.camera));
    }
  }
  result.boneNames.clear();
  result.boneColors.clear();
  if (!request.writes(ImageOutput::Segmentation)) return;
  int numbered = 0;
  for (size_t p = 0; p < people.size(); ++p) {
    // Several models' bones share names: each takes its model's index in front.
    const std::string prefix = passes.everyModel ? std::to_string(p) + ":" : "";
    for (int i = 0; i < people[p]->boneCount(); ++i) {
      result.boneNames.push_back(prefix + people[p]->bone(i).name);
      result.boneColors.push_back(pickColorOfBone(numbered++));
    }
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
