#pragma once

#include "posing/BodyKeypoints.h"
#include "render/ImagePasses.h"

struct Model;

// The face points of model, placed on its head bone's mesh as the model is posed now (its rest
// pose, where the head is upright and faces the front). Where it has eye bones (bones named for
// the eyes, as a rig's eye joints become whether the rig is opened directly or imported to an
// archive): the eyes on the first surface of the head or the eyes in front of their joints, the
// nose at the front-most point of the face below them, the ears where rays from the sides meet
// the head between the eyes' and the nose's height. Else, on a head whose mesh has a nose (a
// point of the face's middle line, between the chin and the eyes' height, standing out of the
// face above, below and beside it), the nose on its tip and the eyes beside it; without one, the
// nose where a ray from the front meets the face at a set fraction of the head mesh's height;
// the eyes where rays from the front meet the face and the ears where rays from the sides meet
// the head, at set fractions of its height and width. A head without a mesh keeps them at its
// joint.
FacePoints findFacePoints(const Model& model);

// Where scenePoint lands in an image drawn with camera: false when it lies behind the eye or
// outside the viewport.
bool projectToImage(const CameraMatrices& camera, const Vector3& scenePoint, double& x, double& y);

// The 18 keypoints of model as posed now, seen with camera: the joints of openPoseJoints and
// the face points on the head.
OpenPoseKeypoints openPoseKeypoints(const Model& model, const FacePoints& face, const CameraMatrices& camera);
