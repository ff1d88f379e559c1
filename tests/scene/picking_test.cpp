#include <gtest/gtest.h>

#include <vector>

#include "scene_test_support.h"

namespace {

// The camera looks level along +z from (0, 10, 0); documents stand 20 ahead
// at eye height, so +x is on the left of the screen.
struct PickingTest : SceneTest {
    PickingTest() { placeCamera(camera, 0, 10, 0, 90, 0); }

    WorldObject* add(float x, float y, float z) {
        WorldObject* document = newDocument(&camera, x, y, z);
        scene.addObject(document);
        return document;
    }

    // Pointer positions as GLUT reports them: y grows downwards.
    void requestPoint(int x, int y) {
        scene.pickRequested = true;
        scene.rectanglePick = false;
        scene.pickX = x;
        scene.pickY = y;
        scene.pickSize = 1;
    }
    void requestRectangle(int x0, int y0, int x1, int y1) {
        scene.pickRequested = true;
        scene.rectanglePick = true;
        scene.pickX = x0;
        scene.pickY = y0;
        scene.pickEndX = x1;
        scene.pickEndY = y1;
    }
    std::vector<WorldObject*> drainResults() {
        std::vector<WorldObject*> found;
        while (WorldObject* object = scene.popPickResult()) found.push_back(object);
        return found;
    }
};

// Both documents stand above eye height, so the pick point is off the
// window's middle row and a slip between y-down and y-up would miss them.
TEST_F(PickingTest, PointPickWhereTwoOverlapReturnsTheNearer) {
    for (bool nearerFirst : {true, false}) {
        Scene world(&camera);
        WorldObject* nearer = newDocument(&camera, 0, 13, 20);
        WorldObject* farther = newDocument(&camera, 0, 13, 30);
        world.addObject(nearerFirst ? nearer : farther);
        world.addObject(nearerFirst ? farther : nearer);
        clearTo(0, 0, 0);
        applyFrameView();
        WindowPoint onBoth = toWindow(0, 12.5, 30);
        world.pickRequested = true;
        world.pickX = static_cast<int>(onBoth.x);
        world.pickY = windowHeight() - static_cast<int>(onBoth.y);
        world.pickSize = 1;
        world.render();
        ASSERT_EQ(world.pickResults.size(), 1u) << "nearer first: " << nearerFirst;
        EXPECT_EQ(world.pickResults[0], nearer) << "nearer first: " << nearerFirst;
        EXPECT_FALSE(world.pickRequested);
    }
}

// Three documents in a row above eye height and one below them; the
// rectangle spans the row only. Results follow the order of objects, not the
// screen.
struct PickingRowTest : PickingTest {
    WorldObject *right = nullptr, *below = nullptr, *left = nullptr, *middle = nullptr;
    int rowY = 0;  // y down, through the row's centres
    int middleX = 0;

    // After the fixed state is set: the projection is part of it.
    void SetUp() override {
        PickingTest::SetUp();
        right = add(-6, 14, 20);
        below = add(0, 6, 20);
        left = add(6, 14, 20);
        middle = add(0, 14, 20);
        applyFrameView();
        WindowPoint centre = toWindow(0, 14, 20);
        rowY = windowHeight() - static_cast<int>(centre.y);
        middleX = static_cast<int>(centre.x);
    }
};

TEST_F(PickingRowTest, RectangleSelectsTheSameObjectsWhicheverWayItIsDragged) {
    const std::vector<WorldObject*> expected = {right, left, middle};
    const int top = rowY - 30, bottom = rowY + 30, leftX = 200, rightX = 830;
    struct Drag {
        const char* what;
        int x0, y0, x1, y1;
    };
    const Drag drags[] = {
        {"top left to bottom right", leftX, top, rightX, bottom},
        {"bottom right to top left", rightX, bottom, leftX, top},
        {"top right to bottom left", rightX, top, leftX, bottom},
        {"bottom left to top right", leftX, bottom, rightX, top},
    };
    for (const Drag& d : drags) {
        requestRectangle(d.x0, d.y0, d.x1, d.y1);
        renderFrame();
        EXPECT_EQ(drainResults(), expected) << d.what;
        EXPECT_FALSE(scene.pickRequested) << d.what;
    }
}

TEST_F(PickingRowTest, AStraightLineSelectsOnlyWhatItCrosses) {
    struct Line {
        const char* what;
        int x0, y0, x1, y1;
    };
    const Line lines[] = {
        {"vertical", middleX, rowY - 30, middleX, rowY + 30},
        {"horizontal", middleX - 30, rowY, middleX + 30, rowY},
    };
    for (const Line& l : lines) {
        requestRectangle(l.x0, l.y0, l.x1, l.y1);
        renderFrame();
        EXPECT_EQ(drainResults(), std::vector<WorldObject*>{middle}) << l.what;
    }
}

TEST_F(PickingTest, ClickOnEmptySkyOrInAnEmptySceneQueuesNothing) {
    requestPoint(centreX(), windowHeight() - centreY());
    renderFrame();
    EXPECT_TRUE(scene.pickResults.empty()) << "empty scene";
    EXPECT_FALSE(scene.pickRequested);

    add(0, 10, 20);
    requestPoint(900, 60);
    renderFrame();
    EXPECT_TRUE(scene.pickResults.empty()) << "sky";
    EXPECT_FALSE(scene.pickRequested);

    requestPoint(centreX(), windowHeight() - centreY());
    renderFrame();
    EXPECT_EQ(scene.pickResults.size(), 1u) << "the same document is found where it is";
}

TEST_F(PickingTest, PickLeavesTheProjectionAsItWas) {
    add(0, 10, 20);
    GLdouble before[16], after[16];
    glGetDoublev(GL_PROJECTION_MATRIX, before);
    requestPoint(centreX(), windowHeight() - centreY());
    renderFrame();
    ASSERT_EQ(scene.pickResults.size(), 1u);
    glGetDoublev(GL_PROJECTION_MATRIX, after);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(before[i], after[i]) << i;
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLint renderMode = 0;
    glGetIntegerv(GL_RENDER_MODE, &renderMode);
    EXPECT_EQ(renderMode, GL_RENDER);
}

}  // namespace
