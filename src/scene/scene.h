// Scene: the container of the world. Owns every world object and the overlay
// records; holds the shared lists and flags the controller, the frame and the
// picking pass hand over to each other. Collections and menus are not owned.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "camera/bookmark.h"
#include "camera/camera.h"
#include "scene/gallery_layout.h"
#include "overlay/overlay_shapes.h"
#include "scene/document_labels.h"
#include "scene/draw_pass.h"
#include "scene/find_bar.h"
#include "scene/message_lines.h"

struct Collection;
struct RadialMenu;
struct WorldObject;

constexpr int kHudLineCount = 10;
constexpr int kBookmarkCount = 10;

struct Scene {
    int groundTilesX = 15;  // tile count parameter; the index runs from 15/2 - 15 to 15/2
    int groundTilesZ = 15;
    Camera* camera;                         // not owned
    std::deque<WorldObject*> objects;       // owned; drawing and picking order
    std::deque<WorldObject*> pickResults;   // oldest first; written by pick(), read by the controller
    std::deque<RadialMenu*> openMenus;      // not owned; drawn front to back
    std::deque<Collection*> collections;    // not owned; their links are drawn
    bool pickRequested = false;             // set by the controller, cleared by the frame that picks
    bool rectanglePick = false;
    int pickX = 0;  // window pixels, y down: the point, or the rectangle's first corner
    int pickY = 0;
    int pickSize = 0;
    int pickEndX = 0;  // the rectangle's opposite corner
    int pickEndY = 0;
    std::deque<std::string> hudLines;       // always kHudLineCount lines
    std::array<LineFont, kHudLineCount> hudLineFonts{};  // each line's font, set with its text
    std::deque<OverlayDisc> discs;          // by name; a disc stays once created
    std::deque<OverlayRect> rects;          // by name; removeShape() erases
    std::array<Bookmark, kBookmarkCount> bookmarks;
    bool flightActive = false;
    float flightTargetX = 0;
    float flightTargetY = 0;
    float flightTargetZ = 0;
    float flightTargetYaw = 0;
    float flightTargetPitch = 0;
    float flightSpeed = 1.0f;  // each frame covers speed / 10 of the remaining way
    bool skyTextured = false;
    bool skyCleared = false;  // this frame's clear painted the flat sky; the next sky box is skipped
    float groundTileSize = 12000;  // world units
    float groundStep = 30;         // ground texture period and follow step
    // The document's square for the pick, compiled once and shared: selection
    // mode keeps memory in the driver for anything not drawn from a list.
    GLuint pickQuadList = 0;
    ShadowPass shadows;  // the frame's shadow corners; kept for the room they took
    DocumentLabels labels;  // the names under the documents of files
    FindBar findBar;
    GLuint skyPosX = 0;
    GLuint skyNegX = 0;
    GLuint skyPosY = 0;
    GLuint skyNegY = 0;
    GLuint skyPosZ = 0;  // drawn on the face at z = -1
    GLuint skyNegZ = 0;  // drawn on the face at z = +1
    GLuint groundTexture = 0;
    float groundOffsetX = 0;  // ground origin, follows the camera in whole steps
    float groundOffsetZ = 0;
    bool groundLit = false;
    bool groundTextured = true;
    // Moves with every change to what a kept arrangement holds but the camera's
    // pose: each change, undo and redo, drag and scaling tick, and stored bookmark.
    std::uint64_t changeCount = 0;
    GalleryLayout gallery;  // a world of files' places, set by its loading pass; inactive for the seed's world

    explicit Scene(Camera* camera);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Objects and collections.
    bool addObject(WorldObject* object);
    // Each candidate in order, as addObject would add it, with one look-up
    // table for all of them instead of one search of the list per candidate.
    void addObjects(const std::deque<WorldObject*>& candidates);
    bool deleteObject(WorldObject* object);
    // As deleteObjects, but the objects taken out are handed back, in the
    // world's order, rather than destroyed.
    std::vector<WorldObject*> detachObjects(const std::vector<WorldObject*>& candidates);
    // Each candidate in order, as deleteObject would delete one after the
    // other, with one pass over the objects and one layout per collection
    // that loses children; the number deleted.
    std::size_t deleteObjects(const std::vector<WorldObject*>& candidates);
    bool registerCollection(Collection* collection);
    bool removeCollection(Collection* collection);
    WorldObject* popPickResult();

    // Rendering and picking.
    void render();
    // Clears `buffers` and the colour buffer to the untextured sky's colour,
    // or to black when the sky has images.
    void clearBehindSky(GLbitfield buffers);
    void drawSkyBox();
    void drawShadows();
    void drawGround();
    void pick();
    void drawObjectsForPicking();

    // Flight and bookmarks.
    void storeBookmark(unsigned slot);
    void recallBookmark(unsigned slot, float speed);
    void flyToObject(const WorldObject& object, float speed);
    // Ends level in front of the document (on its +z side, toward a gallery's
    // start camera), looking along -z, where its page fills about 80 % of
    // the view's height (less when it would be wider than the view).
    void flyToFrame(const WorldObject& object, double aspect, float speed);
    void stepFlight();
    // Where a running flight ends; none when the camera stands still.
    std::optional<ViewPose> flightDestination() const;
    void endFlight();

    // Overlay.
    void setDisc(int x, int y, float radius, float red, float green, float blue, float alpha, const std::string& name);
    void setRect(int x0, int y0, int x1, int y1, float red, float green, float blue, float alpha,
                 const std::string& name);
    bool removeShape(const std::string& name);
    void setHudLine(const std::string& text, int index, LineFont font = LineFont::Bitmap);
    void drawOverlay();

    // Menus.
    void openMenu(RadialMenu* menu);
    bool closeMenu(const std::string& name);
    bool forgetMenu(const RadialMenu* menu);  // takes this very menu out of openMenus
};
