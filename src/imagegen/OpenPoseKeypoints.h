#pragma once

#include "imagegen/OpenPosePerson.h"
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

// Every point of model as posed now, seen with camera: the body's as openPoseKeypoints gives
// them; each hand's wrist at the hand's joint and each finger's four points at the joints of its
// three bones and the end of the last (all 0 for a hand without every finger bone); the face's
// 70 points of the template fitted to face (fitFaceTemplate) on the head, all 0 when the face
// turns away from the eye or gives no frame. A point outside the image is 0, 0, 0.
OpenPosePerson openPosePerson(const Model& model, const FacePoints& face, const CameraMatrices& camera);
