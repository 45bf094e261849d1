#pragma once

#include <string>
#include <vector>

#include "math/Quaternion.h"
#include "model/Model.h"

// The sample character, built once without GL, and its rest orientations.
const Model& sampleModel();
// Builds another sample character into models (replacing what they hold).
bool buildFreshSample(std::vector<Model>& models);
std::vector<Quaternion> sampleRest();

// Fails the test unless got and want are one rotation within tolerance per component.
void expectSameRotation(const Quaternion& got, const Quaternion& want, double tolerance);

// The angle in degrees between two directions.
double degreesBetween(const Vector3& a, const Vector3& b);
