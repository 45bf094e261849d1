/*
 * Works out where a model point lands in the window from the camera and viewport values in a JSON
 * state. project turns the point into eye space, applies perspective and maps it to pixels; at
 * rounds that to whole pixels as text.
 */
#include "posing/ScenePixels.h"

#include <cmath>

#include "math/Quaternion.h"

Vector3 vec(const nlohmann::json& v) { return {v[0].get<double>(), v[1].get<double>(), v[2].get<double>()}; }

Pixel project(const nlohmann::json& state, const Vector3& p) {
  const double yaw = state["cameraYaw"].get<double>() * degreesToRadians;
  const double pitch = state["cameraPitch"].get<double>() * degreesToRadians;
  const double distance = state["cameraDistance"].get<double>();
  // Applied right to left: a half turn about x, then yaw, then pitch.
  const Quaternion turn = Quaternion::axisAngle({1.0, 0.0, 0.0}, pitch) * Quaternion::axisAngle({0.0, 1.0, 0.0}, yaw) *
                          Quaternion{1.0, 0.0, 0.0, 0.0};
  Vector3 eye;
  if (state["orbitCharacter"].get<bool>()) {
    eye = turn.rotate(p - vec(state["orbitCentre"]));
    eye.z -= distance;
  } else {
    eye = turn.rotate(p + Vector3(0.0, 0.0, distance));
    eye.z -= 1280.0;
  }
  const nlohmann::json& view = state["sceneViewport"];
  const double width = view[2].get<double>();
  const double height = view[3].get<double>();
  // 22.5 is half of a 45-degree vertical field of view.
  const double focal = 1.0 / std::tan(22.5 * degreesToRadians);
  const double ndcX = focal * height / width * eye.x / -eye.z;
  const double ndcY = focal * eye.y / -eye.z;
  const double windowHeight = state["viewport"][1].get<double>();
  // Viewport y counts from the bottom, the result from the top: in a 600-high window filled by the
  // viewport, ndcY 0.5 gives 600 - 450 = 150.
  return {view[0].get<double>() + (ndcX + 1.0) * 0.5 * width,
          windowHeight - (view[1].get<double>() + (ndcY + 1.0) * 0.5 * height)};
}

std::string at(const Pixel& p) {
  return std::to_string(static_cast<int>(std::lround(p.x))) + " " + std::to_string(static_cast<int>(std::lround(p.y)));
}
