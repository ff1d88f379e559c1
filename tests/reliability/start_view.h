// Where a world point appears on the screen while the camera holds the pose the world starts in
// (at (0, 20, 40), heading -70 degrees, level, 45-degree view). Pure arithmetic, no GL.
#pragma once

namespace reliability {

struct ViewPoint {
    int x = 0;  // screen pixels, top-left origin
    int y = 0;
    bool inFront = false;  // in front of the camera's near plane
};

ViewPoint projectFromStartPose(float x, float y, float z, int screenWidth, int screenHeight);

// Where the n key and "Create new Collection" leave a new parent while the camera looks level:
// its move under the screen centre waits for a ray that heads down, so it stays at (0, 23, 0).
constexpr float kLevelParentX = 0, kLevelParentY = 23, kLevelParentZ = 0;

}  // namespace reliability
