/*
 * Turns one render request into pictures and the data that goes with them. The requested outputs
 * first decide which passes run, and the images are rendered before the keypoints because these
 * are projected with the camera held in the rendered image set. Bone names and colours then come
 * from one running count over the people's bones. The rest-pose face search is a separate step
 * that poses the model temporarily, and its results have the type the renderer takes as faces.
 */
#include "imagegen/CurrentView.h"

#include <vector>

#include "model/BoneRoles.h"
#include "model/Model.h"
#include "model/ModelArchive.h"
#include "render/ImageSet.h"
#include "render/PickPass.h"
#include "state/InteractionState.h"

namespace {

// The bone of the hand on side, or null for a model without one.
const Bone* handBone(const Model& model, BodySide side) {
  const int index = boneWithRole(BoneRole::Hand, side);
  return index >= 0 && index < model.boneCount() ? &model.bone(index) : nullptr;
}

// Whether bone index of model is a hand (the bone of either hand's role) or lies below one.
bool isHandBone(const Model& model, int index) {
  const Bone* left = handBone(model, BodySide::Left);
  const Bone* right = handBone(model, BodySide::Right);
  // Climbs from the bone itself to the root; bone is non-null inside the loop, so a missing hand
  // (null) matches nothing.
  for (const Bone* bone = &model.bone(index); bone != nullptr; bone = bone->parent) {
    if (bone == left || bone == right) return true;
  }
  return false;
}

ImagePasses passesOf(const RenderRequest& request) {
  ImagePasses passes;
  passes.color = request.writes(ImageOutput::Color);
  passes.normalAndDepth = request.writes(ImageOutput::Depth) || request.writes(ImageOutput::Normal) ||
                          request.writes(ImageOutput::Depth16) || request.writes(ImageOutput::DepthHands);
  // DepthHands turns on this pass as well as the depth one, since its hands are told apart by pick
  // colour.
  passes.segmentation = request.writes(ImageOutput::Segmentation) || request.writes(ImageOutput::SegmentationAde20k) ||
                        request.writes(ImageOutput::DepthHands);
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
  // Without everyModel the one entry is currentModel, which must not be null when the loops below
  // reach it.
  if (passes.everyModel) {
    people.clear();
    for (const Model& model : models) people.push_back(&model);
  }
  result.people.clear();
  if (request.writesKeypoints()) {
    // Stops at the shorter list: three people with two faces give two keypoint sets.
    for (size_t p = 0; p < people.size() && p < faces.size(); ++p) {
      result.people.push_back(openPosePerson(*people[p], faces[p], result.images.camera));
    }
  }
  result.boneNames.clear();
  result.boneColors.clear();
  result.handColors.clear();
  const bool legend = request.writes(ImageOutput::Segmentation);
  const bool hands = request.writes(ImageOutput::DepthHands);
  int numbered = 0;
  for (size_t p = 0; p < people.size() && (legend || hands); ++p) {
    // Several models' bones share names: each takes its model's index in front.
    const std::string prefix = passes.everyModel ? std::to_string(p) + ":" : "";
    for (int i = 0; i < people[p]->boneCount(); ++i) {
      // The count advances even for bones that record nothing, so after a model of 20 bones the
      // next model's bone 3 is number 23.
      const std::array<uint8_t, 3> color = pickColorOfBone(numbered++);
      if (hands && isHandBone(*people[p], i)) result.handColors.push_back(color);
      if (!legend) continue;
      result.boneNames.push_back(prefix + people[p]->bone(i).name);
      result.boneColors.push_back(color);
    }
  }
}

FacePoints restFacePoints(Model& model, const std::vector<uint8_t>& archive) {
  // Holds orientations by bone index; anything else the bind pose came to change would need saving
  // here too.
  std::vector<Quaternion> pose;
  for (const Bone& bone : model.bones) pose.push_back(bone.orientation);
  const Vector3 position = model.position;
  model.applyBindPose(ModelArchive{archive.data()}, bindPoseSectionIndex);
  const FacePoints face = findFacePoints(model);
  for (size_t i = 0; i < pose.size(); ++i) model.bones[i].orientation = pose[i];
  model.position = position;
  return face;
}
