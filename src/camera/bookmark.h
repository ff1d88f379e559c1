// Bookmark: one stored camera pose. The scene holds ten of them for the run;
// nothing is ever saved.
#pragma once

struct Bookmark {
    float x = 0;
    float y = 0;
    float z = 0;
    float yaw = 0;    // degrees
    float pitch = 0;  // degrees
    bool valid = false;  // the slot has been stored at least once
};
