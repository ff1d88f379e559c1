// The names under the documents of files: which pages get one (wide enough on screen, with a
// margin either way so that a page at the edge keeps what it had), at most the largest few
// hundred, none for documents without a file; and that a drawn name stands behind a nearer page.
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "gl_test.h"
#include "scene/document_labels.h"
#include "scene/world_object.h"

namespace {

struct DocumentLabelsTest : GlTest {
    Camera camera;
    std::vector<std::unique_ptr<WorldObject>> owned;
    std::deque<WorldObject*> objects;
    DocumentLabels labels;

    // Level at the origin, looking along +x.
    void SetUp() override {
        GlTest::SetUp();
        camera.x = camera.y = camera.z = 0;
        camera.yaw = 0;
        camera.pitch = 0;
        camera.fieldOfView = 45;
    }
    void applyView() {
        glViewport(0, 0, windowWidth(), windowHeight());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45, double(windowWidth()) / windowHeight(), 1, 100000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        camera.applyView();
    }
    WorldObject* add(float x, float z, const std::string& path) {
        owned.push_back(std::make_unique<WorldObject>());
        WorldObject* document = owned.back().get();
        document->initDocument(x, 0, z, &camera, 0, false);
        document->sourcePath = path;
        objects.push_back(document);
        return document;
    }
    // The distance at which a page of scale 3 stands that many pixels wide.
    float distanceForWidth(float pixels) const {
        const float pixelsAtUnitDepth = windowHeight() / 2 / 0.41421356f;
        return 3 * pixelsAtUnitDepth / pixels;
    }
    bool labelled(const WorldObject* document) {
        applyView();
        labels.measure(objects);
        for (const PageOnScreen& page : labels.pages)
            if (page.document == document) return page.labelled;
        return false;
    }
};

TEST_F(DocumentLabelsTest, AppearsWhenWideEnoughAndKeepsWhatItHadBetweenTheMargins) {
    WorldObject* page = add(100, 0, "/photos/page.png");
    struct Step {
        float width;  // pixels on screen
        bool shown;
    };
    // Growing: shown only from the upper width; shrinking: kept down to the lower one.
    const Step steps[] = {{60, false}, {kLabelHideWidth + 4, false}, {kLabelShowWidth - 4, false},
                          {kLabelShowWidth + 4, true}, {kLabelShowWidth - 4, true}, {kLabelHideWidth + 4, true},
                          {kLabelHideWidth - 4, false}, {kLabelShowWidth - 4, false}, {200, true}};
    for (const Step& step : steps) {
        page->x = distanceForWidth(step.width);
        EXPECT_EQ(labelled(page), step.shown) << step.width << " pixels wide";
    }
}

TEST_F(DocumentLabelsTest, LabelsOnlyFilesInViewAndAtMostTheLargestFew) {
    WorldObject* seedDocument = add(distanceForWidth(200), 0, "");
    WorldObject* behind = add(-distanceForWidth(200), 0, "/photos/behind.png");
    EXPECT_FALSE(labelled(seedDocument)) << "a document without a file";
    EXPECT_FALSE(labelled(behind)) << "a page behind the camera";

    // More readable pages than are labelled, each a little nearer than the last.
    std::vector<WorldObject*> crowd;
    const int count = static_cast<int>(kMostLabels) + 40;
    for (int i = 0; i < count; ++i)
        crowd.push_back(add(distanceForWidth(120) - 0.01f * i, -10 + 20.0f * i / count, "/photos/" + std::to_string(i)));
    applyView();
    labels.measure(objects);
    std::size_t shown = 0;
    for (const PageOnScreen& page : labels.pages) shown += page.labelled ? 1 : 0;
    EXPECT_EQ(shown, kMostLabels);
    EXPECT_FALSE(labelled(crowd.front())) << "the smallest page was labelled";
    EXPECT_TRUE(labelled(crowd.back())) << "the largest page was not";
}

TEST_F(DocumentLabelsTest, ANameStandsBehindANearerPage) {
    const std::string name = "a name.png";
    WorldObject* far = add(distanceForWidth(300), 0, "/photos/" + name);
    clearTo(1, 1, 1);
    glClear(GL_DEPTH_BUFFER_BIT);
    applyView();
    labels.measure(objects);
    labels.draw();
    const Region open = readRegion(0, 0, windowWidth(), windowHeight() / 2);
    const Ink seen = findInk(open);
    ASSERT_TRUE(seen.found()) << "no name drawn under the page";

    // Something nearer where the name stands: the depth buffer holds it, the name goes.
    clearTo(1, 1, 1);
    glClear(GL_DEPTH_BUFFER_BIT);
    applyView();
    glDisable(GL_LIGHTING);
    glColor3f(1, 1, 1);
    const float nearX = far->x / 2;
    glBegin(GL_QUADS);
    glVertex3f(nearX, -far->scale, -far->scale);
    glVertex3f(nearX, -far->scale, far->scale);
    glVertex3f(nearX, 0, far->scale);
    glVertex3f(nearX, 0, -far->scale);
    glEnd();
    glEnable(GL_LIGHTING);
    labels.measure(objects);
    labels.draw();
    EXPECT_FALSE(findInk(readRegion(0, 0, windowWidth(), windowHeight() / 2)).found())
        << "the name shows through a nearer surface";
}

}  // namespace
