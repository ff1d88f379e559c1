// The drawing of the world's objects as it was before documents and shadows
// were drawn from their display lists: every document's quad in immediate
// mode with its own lighting and texture toggles, every shadow as four turned
// calls with its own depth and lighting toggles, every object drawn wherever
// it is, the pick drawing the full per-object drawing. Kept as the baseline
// that the benchmarks measure the frame against and that the tests compare
// the frame's pixels with. Not used by the program.
#pragma once

#include <functional>

struct Collection;
struct Scene;
struct WorldApp;
struct WorldObject;

namespace landed {

// WorldObject::draw as it was: the three due updates, then the drawing.
void drawObject(WorldObject& object);
void drawShadow(const WorldObject& object);
// The same from another list holding the quarter.
void drawShadowFrom(const WorldObject& object, unsigned quarterList);
void drawLinks(const Collection& collection);
void drawGround(Scene& scene);  // each tile in its own translated matrix
// Scene::render as it was. The sky box is the scene's own; the ground is the
// landed one when asked, else the scene's.
void renderScene(Scene& scene, bool landedGround);
// WorldApp::renderFrame with renderScene in place of Scene::render.
void renderFrame(WorldApp& app);
// The same frame around another drawing of the scene.
void renderFrameWith(WorldApp& app, const std::function<void(Scene&)>& drawScene);

}  // namespace landed
