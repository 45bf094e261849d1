#include <gtest/gtest.h>

#include "posing/ViewProjection.h"

// The ray of the image point a scene point lands on passes through that point, ahead of the
// eye, for cameras turned, tilted and pulled back, on square and wide pictures.
TEST(ViewProjection, TheImageRayOfAProjectedPointPassesThroughIt) {
  struct Case {
    ViewCamera camera;
    ViewImage image;
    Vector3 point;
  };
  const Case cases[] = {
      {{0.0, 0.0, 500.0}, {512, 512, 45.0}, {0.0, 0.0, -500.0}},
      {{35.0, 10.0, 300.0}, {640, 480, 45.0}, {-40.0, 130.0, -260.0}},
      {{-160.0, -25.0, 0.0}, {320, 240, 70.0}, {90.0, -60.0, 400.0}},
      {{90.0, 60.0, 700.0}, {200, 600, 20.0}, {-800.0, 10.0, -700.0}},
  };
  for (const Case& row : cases) {
    const Matrix4 view = viewMatrix(row.camera);
    const Matrix4 projection = projectionMatrix(row.image);
    double x = 0.0;
    double y = 0.0;
    ASSERT_TRUE(projectPoint(view, projection, row.image, row.point, x, y));
    const SceneRay ray = imageRay(view, projection, row.image, x, y);
    EXPECT_NEAR(ray.direction.length(), 1.0, 1e-12);
    const Vector3 toPoint = row.point - ray.origin;
    const double along = toPoint.dot(ray.direction);
    EXPECT_GT(along, 0.0);
    EXPECT_NEAR((toPoint - ray.direction * along).length(), 0.0, 1e-9 * toPoint.length()) << x << " " << y;
  }
}
