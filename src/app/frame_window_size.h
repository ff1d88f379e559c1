// FrameWindowSize: the window's size read once for one presented frame, and
// the queries that use it. It tracks no resize itself; outside a frame every
// query asks GLUT. Header only, so that any part can use it on its own.
#pragma once

#include <GL/glut.h>

// GLUT answers a window-size query with a round trip to the X server. A
// frame's viewport and buffers keep the size they had when it began (a resize
// reaches the program as an event, between frames), so while a reading is
// alive every query of the frame is answered from the one reading it made.
struct FrameWindowSize {
    static inline bool active = false;
    static inline int width = 0;
    static inline int height = 0;
    bool outerActive;  // the reading this one covers, restored when it ends
    int outerWidth, outerHeight;

    FrameWindowSize() : outerActive(active), outerWidth(width), outerHeight(height) {
        width = glutGet(GLUT_WINDOW_WIDTH);
        height = glutGet(GLUT_WINDOW_HEIGHT);
        active = true;
    }
    ~FrameWindowSize() {
        active = outerActive;
        width = outerWidth;
        height = outerHeight;
    }
    FrameWindowSize(const FrameWindowSize&) = delete;
    FrameWindowSize& operator=(const FrameWindowSize&) = delete;
};

// The window's size: from the live reading, or from GLUT when there is none.
inline int currentWindowWidth() { return FrameWindowSize::active ? FrameWindowSize::width : glutGet(GLUT_WINDOW_WIDTH); }
inline int currentWindowHeight() {
    return FrameWindowSize::active ? FrameWindowSize::height : glutGet(GLUT_WINDOW_HEIGHT);
}
