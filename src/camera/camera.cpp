#include "camera/camera.h"

#include <GL/glu.h>

#include <cmath>

#include "camera/angles.h"
#include "window/window_size.h"

namespace {

const float kPitchLimit = 89.8f;

float clampAxis(float value, float low, float high) {
    if (value >= high) return high;
    if (value <= low) return low;
    return value;
}

// turn: -90 to the left, +90 to the right of the view direction.
bool strafeSideways(Camera& camera, float distance, float turn) {
    float savedPitch = camera.pitch;
    camera.pitch = 0;
    camera.yaw += turn;
    camera.moveForward(distance);
    camera.yaw -= turn;
    camera.pitch = savedPitch;
    camera.clamp();
    return true;
}

}  // namespace

Camera::Camera() { clamp(); }

void Camera::clamp() {
    x = clampAxis(x, -kCameraBoxXZ, kCameraBoxXZ);
    y = clampAxis(y, kCameraFloor, kCameraCeiling);
    z = clampAxis(z, -kCameraBoxXZ, kCameraBoxXZ);
}

ViewPose Camera::pose() const { return {x, y, z, yaw, pitch}; }

void Camera::takePose(const ViewPose& pose) {
    x = pose.x;
    y = pose.y;
    z = pose.z;
    yaw = pose.yaw;
    pitch = pose.pitch;
    clamp();
}

Point3 Camera::viewDirection() const {
    float yr = radians(yaw);
    float pr = radians(pitch);
    float cosPitch = cosf32(pr);
    return {cosf32(yr) * cosPitch, sinf32(pr), sinf32(yr) * cosPitch};
}

bool Camera::moveForward(float distance) {
    Point3 d = viewDirection();
    x += d.x * distance;
    y += d.y * distance;
    z += d.z * distance;
    clamp();
    return true;
}

// Turning the pitch rather than the yaw makes the step the exact opposite
// of a forward step, vertical part included.
bool Camera::moveBackward(float distance) {
    pitch += 180;
    moveForward(distance);
    pitch -= 180;
    clamp();
    return true;
}

// A strafe is always horizontal and covers the full distance, whatever the
// pitch: +90 of yaw points to the right of the view direction.
bool Camera::strafeLeft(float distance) { return strafeSideways(*this, distance, -90); }

bool Camera::strafeRight(float distance) { return strafeSideways(*this, distance, 90); }

// At a bound the new yaw is the opposite bound plus the delta, not s -+ 360.
bool Camera::addYaw(float delta) {
    float sum = yaw + delta;
    if (sum >= 180)
        yaw = -180 + delta;
    else if (sum <= -180)
        yaw = 180 + delta;
    else
        yaw = sum;
    return true;
}

bool Camera::addPitch(float delta) {
    float newPitch = pitch + delta;
    if (std::fabs(newPitch) > kPitchLimit) return false;
    pitch = newPitch;
    return true;
}

bool Camera::turnTowardPointer(int pointerX, int pointerY) {
    if (std::fabs(fieldOfView) < 0.0001f) return false;
    WindowSize window = windowSizeNow();
    int w = window.width;
    int h = window.height;
    // A minimised window has no centre to turn toward.
    if (w <= 0 || h <= 0) return false;

    float span = fieldOfView * h / w;
    float pitchDelta = (fieldOfView - pointerY / (h * 0.5f) * fieldOfView) * turnSpeed;
    float yawDelta = (pointerX / (w * 0.5f) * span - span) * turnSpeed;

    addPitch(pitchDelta);
    addYaw(yawDelta);
    return true;
}

Point3 Camera::lookAtPoint() const {
    Point3 d = viewDirection();
    return {x + d.x, y + d.y, z + d.z};
}

void Camera::applyView() const {
    Point3 centre = lookAtPoint();
    gluLookAt(x, y, z, centre.x, centre.y, centre.z, 0.0, 1.0, 0.0);
}
