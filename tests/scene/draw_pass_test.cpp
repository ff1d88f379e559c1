// A drawing pass may begin in whatever state the drawing before it left (the
// collection links begin with lighting off): it reads that state, draws a
// model with no texture bound, and leaves what a single drawing leaves.
#include "scene/draw_pass.h"

#include <gtest/gtest.h>

#include "scene/world_object.h"
#include "scene_test_support.h"

namespace {

using DrawPassTest = SceneTest;

GLuint boundTexture() {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    return static_cast<GLuint>(bound);
}

TEST_F(DrawPassTest, ADrawingBegunInAnyStateLeavesLightingOnAndNoTextureBound) {
    struct StateCase {
        const char* what;
        bool lighting;
        bool textureBound;
    };
    const StateCase cases[] = {
        {"begun lit, nothing bound", true, false},
        {"begun unlit, nothing bound", false, false},
        {"begun lit, a texture bound", true, true},
        {"begun unlit, a texture bound", false, true},
    };
    GLuint leftOver = solidTexture({255, 0, 0});
    GLuint image = solidTexture({0, 255, 0});
    WorldObject model;  // no file read: an empty list stands for the mesh
    model.initCommon(0, 3, 0, &camera);
    model.kind = ObjectKind::Model;
    model.modelList = glGenLists(1);
    glNewList(model.modelList, GL_COMPILE);
    glEndList();
    WorldObject* inView = newDocument(&camera, 0, 3, 0, image);
    WorldObject* behind = newDocument(&camera, 0, 3, 20, image);  // culled: nothing drawn
    placeCamera(camera, 0, 3, 10, -90, 0);
    applyFrameView();
    auto beginIn = [&](const StateCase& c) {
        if (c.lighting)
            glEnable(GL_LIGHTING);
        else
            glDisable(GL_LIGHTING);
        glBindTexture(GL_TEXTURE_2D, c.textureBound ? leftOver : 0);
    };
    for (const StateCase& c : cases) {
        beginIn(c);
        DrawPass pass = DrawPass::begin();
        pass.prepareFor(ObjectKind::Model, 0);
        EXPECT_EQ(boundTexture(), 0u) << c.what << ": the model is drawn with no texture";
        pass.end();

        for (WorldObject* object : {&model, inView, behind}) {
            beginIn(c);
            object->draw();
            const char* kind = object == &model ? ", a model" : object == inView ? ", a document" : ", a document behind";
            EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << c.what << kind;
            EXPECT_EQ(boundTexture(), 0u) << c.what << kind;
        }
    }
    delete inView;
    delete behind;
    glDeleteTextures(1, &leftOver);
    glDeleteTextures(1, &image);
}

}  // namespace
