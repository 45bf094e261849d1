#pragma once

#include <string>
#include <vector>

#include "model/Model.h"
#include "posing/PosingFixture.h"
#include "support/GltfTestModels.h"

// Each test starts with the sample character as the program loads it (bind pose, rest
// orientations stored; no textures, no GL).
class SampleTest : public PosingTest {
 protected:
  void SetUp() override;

  Model& sample() { return models.front(); }
  Bone& bone(int index) { return sample().bone(index); }

  std::vector<Model> models;
};

// The bend of the joint between parent and child: the angle (degrees) from the parent's
// direction to the child's, and how far the child's unit direction leans off the parent's line
// toward the direction toward, given in the parent's own frame.
struct JointBend {
  double degrees = 0.0;
  double toward = 0.0;
};
JointBend jointBend(const Bone& parent, const Bone& child, const Vector3& toward);

// Appends to models the tests' own humanoid of these joints, imported as the program opens a glTF
// character; false with error saying why when it cannot be.
bool importOwnRig(const std::vector<gltftest::Joint>& joints, std::vector<Model>& models, std::string& error);
