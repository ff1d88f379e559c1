// Bookmark: one stored camera pose. The scene holds ten of them; a world
// opened from files keeps them between runs with its arrangement.
#pragma once

struct Bookmark {
    float x = 0;
    float y = 0;
    float z = 0;
    float yaw = 0;    // degrees
    float pitch = 0;  // degrees
    bool valid = false;  // the slot has been stored at least once
};
