/*
 * Projects a world point by hand into view axes, then normalised coordinates, then pixels, with no
 * state kept between calls.
 */
#include "start_view.h"

#include <cmath>

namespace reliability {

namespace {

const double kPi = 3.14159265358979;
const double kEye[3] = {0, 20, 40};
const double kYawDegrees = -70;
const double kFieldOfView = 45;
const double kNear = 1;

}  // namespace

// gluLookAt along the heading with +y up, then gluPerspective, then the viewport.
ViewPoint projectFromStartPose(float x, float y, float z, int screenWidth, int screenHeight) {
    double yaw = kYawDegrees * kPi / 180;
    double forward[3] = {std::cos(yaw), 0, std::sin(yaw)};
    double side[3] = {-forward[2], 0, forward[0]};  // forward x up
    double d[3] = {x - kEye[0], y - kEye[1], z - kEye[2]};
    double depth = forward[0] * d[0] + forward[2] * d[2];
    double across = side[0] * d[0] + side[2] * d[2];
    double up = d[1];

    ViewPoint point;
    point.inFront = depth > kNear;
    // x and y stay 0 here; dividing by a zero or negative depth would give infinite or mirrored
    // positions.
    if (!point.inFront) return point;
    // Dividing by 360 turns the full angle into half of it in radians: 1 / tan(22.5 degrees) is
    // about 2.414.
    double focal = 1 / std::tan(kFieldOfView * kPi / 360);
    double aspect = static_cast<double>(screenWidth) / screenHeight;
    double ndcX = focal / aspect * across / depth;
    double ndcY = focal * up / depth;
    point.x = static_cast<int>(std::lround((ndcX + 1) / 2 * screenWidth));
    // Normalised y grows upwards but screen rows grow downwards, hence the flip.
    point.y = screenHeight - static_cast<int>(std::lround((ndcY + 1) / 2 * screenHeight));
    return point;
}

}  // namespace reliability
