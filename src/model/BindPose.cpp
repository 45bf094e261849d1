#include "model/BindPose.h"

unsigned packedAngle(const uint8_t* stream, size_t index) {
  // Value k starts at bit 12k: on a byte boundary for even k, in the middle of a byte for odd k.
  const uint8_t* first = stream + index / 2 * 3 + (index % 2);
  if (index % 2 == 0) return static_cast<unsigned>(first[0]) << 4 | first[1] >> 4;
  return static_cast<unsigned>(first[0] & 0x0F) << 8 | first[1];
}

size_t bindPoseSectionBytes(size_t boneCount) { return bindPoseSkippedBytes + (boneCount * 36 + 7) / 8; }

Quaternion bindPoseOrientation(const std::array<uint16_t, 3>& angles) {
  Quaternion q = identity;
  q.rotateY(angles[1] * angleUnit);
  q.normalize();
  q.rotateX(angles[0] * angleUnit);
  q.normalize();
  q.rotateZ(angles[2] * angleUnit);
  q.normalize();
  return q;
}
