// Camera: the one viewpoint of the world, its movement box, moves, turns and
// view transform. Knows nothing of the scene; flights write its pose directly.
#pragma once

struct Point3 {
    float x, y, z;
};

// Where the eye stands and which way it looks.
struct ViewPose {
    float x = 0, y = 0, z = 0;
    float yaw = 0, pitch = 0;  // degrees
};

// The camera's movement box: every pose it takes, and every one kept, lies within.
constexpr float kCameraBoxXZ = 5000;
constexpr float kCameraFloor = 1.1f;
constexpr float kCameraCeiling = 1000;

// Direction codes of WorldContext::moveCamera.
enum class CameraMove : int { Rise = 0, Sink = 1, StrafeLeft = 2, StrafeRight = 3, Forward = 4, Backward = 5 };

struct Camera {
    float x = 0;             // world units
    float y = 20;            // height above the ground plane y = 0
    float z = 40;
    float yaw = 0;           // degrees, 0 looks along +x, 90 along +z; wraps at +-180 in addYaw()
    float pitch = -30;       // degrees, positive looks up
    float fieldOfView = 0;   // degrees; only scales turnTowardPointer(), set by the application
    float turnSpeed = 0.2f;  // factor of turnTowardPointer(); the tick writes 0.05 every time

    Camera();

    void clamp();
    ViewPose pose() const;
    void takePose(const ViewPose& pose);  // kept within the movement box
    bool moveForward(float distance);
    bool moveBackward(float distance);
    bool strafeLeft(float distance);
    bool strafeRight(float distance);
    bool addYaw(float delta);
    bool addPitch(float delta);  // refused, not clamped, past +-89.8
    bool turnTowardPointer(int pointerX, int pointerY);

    Point3 viewDirection() const;  // unit vector of yaw and pitch
    Point3 lookAtPoint() const;    // one unit ahead of the eye
    void applyView() const;        // multiplies the current matrix by the look-at
};
