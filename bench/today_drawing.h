// The drawing of the world's objects as the program drew it before documents
// shared their file's texture and were drawn from vertex arrays: each
// document from a list of its own that binds its own copy of the image,
// lighting and binding changed only between kinds, every shadow one call of
// a list holding the four turned quarters, objects wholly out of view left
// out. Kept as the baseline the scale benchmark measures the frame against,
// pixel for pixel the same frame. Not used by the program.
#pragma once

#include <GL/gl.h>

#include <unordered_map>
#include <vector>

struct Scene;
struct WorldApp;
struct WorldObject;

namespace today {

struct Drawing {
    // Each document's own list and own copy of its image.
    std::unordered_map<const WorldObject*, GLuint> lists;
    std::vector<GLuint> ownLists, ownTextures;
    GLuint shadowList = 0;

    // A list for the document binding `ownTexture`, a copy of its image the
    // drawing owns.
    void addDocument(const WorldObject& document, GLuint ownTexture);
    ~Drawing();

    void renderScene(Scene& scene);
    void renderFrame(WorldApp& app);  // WorldApp::renderFrame with renderScene
};

}  // namespace today
