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

// Where the n key and "Create new Collection" put a new parent while the camera looks level:
// the view's centre meets no plane, so it stands 40 straight ahead, in the middle of the screen.
constexpr float kLevelParentX = 13.680806f, kLevelParentY = 20, kLevelParentZ = 2.412295f;

}  // namespace reliability
