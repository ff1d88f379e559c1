#include "input/interaction_controller.h"

#include <GL/glut.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "assets/loading_pass.h"
#include "camera/camera.h"
#include "menus/radial_menu.h"
#include "scene/collection.h"
#include "scene/scene.h"
#include "scene/world_context.h"
#include "scene/world_object.h"
#include "window/window_size.h"

namespace {

const float kFlyToSpeed = 0.8f;
const float kRecallSpeed = 1.0f;
const int kBookmarkLine = 5;
const float kCursorRadius = 75;

// A new collection's parent: created on this plane, then lifted.
const float kNewParentHeight = 3;
const float kNewParentLift = 20;
// Where it goes when the view's centre meets no such plane within reach: straight
// ahead, near enough to show clearly (about a tenth of the view high) and far enough
// to leave room on the screen for the children laid out around it. Beyond the reach
// a page would be a speck, as it would be on a near-level view's far meeting point.
const float kNewParentAhead = 40;
const float kNewParentReach = 1000;

// Where the ray through the centre of the view meets the plane at height
// `height`, or false when it heads level, upward, or too far to see.
bool viewCentreOnPlane(const Camera& camera, float height, Point3& onPlane) {
    Point3 d = camera.viewDirection();
    if (d.y >= 0 || camera.y <= height) return false;
    float along = (height - camera.y) / d.y;
    if (along > kNewParentReach) return false;
    onPlane = {camera.x + d.x * along, height, camera.z + d.z * along};
    return true;
}

}  // namespace

InteractionController::InteractionController(WorldContext* worldContext) : context(worldContext) {
    history.attach(context->scene, &collections);
    keyboard.listen();
    WindowSize window = windowSizeNow();
    windowWidth = window.width;
    windowHeight = window.height;
}

InteractionController::~InteractionController() {
    adoptMenu(nullptr);
    // Children no frame has registered yet belong to nobody else; a child
    // shared by two collections is freed once.
    std::unordered_set<const WorldObject*> owned(context->scene->objects.begin(), context->scene->objects.end());
    for (Collection* collection : collections) {
        if (collection->pendingRegistration)
            for (WorldObject* child : collection->children)
                if (owned.insert(child).second) delete child;
        delete collection;
    }
}

void InteractionController::setSelectedTint(float red, float green, float blue) {
    for (WorldObject* object : selected) object->setTint(red, green, blue);
}

void InteractionController::keyEvent(const KeyEvent& key) {
    if (key.pressed)
        keyPressed(key);
    else
        keyReleased(key);
}

// The keys in the order that decides between them: an open find line takes
// every key that types or edits, repeats and composed text too; then the
// arrows and the other special keys; then undo and redo, grouping, stepping
// through the documents, the commands of single keys and the bookmarks.
void InteractionController::keyPressed(const KeyEvent& key) {
    if (findKey(key)) return;
    if (!actsOnPress(key)) return;
    if (isSpecialKey(key.binding)) {
        specialPressed(key.binding - kSpecialKeyBase);
        return;
    }
    stopFlightFor(key);
    steeringKey(key);
    if (historyKey(key) || groupKey(key) || stepKeyPressed(key) || commandKey(key) || scaleKeyPressed(key)) return;
    bookmarkKey(key);
}

// Repeats of a held key act not at all: held keys act by the tick. Text an
// input method composed (no keycode) binds nothing.
bool InteractionController::actsOnPress(const KeyEvent& key) const { return !key.repeat && key.keycode != 0; }

// Modifier keys alone leave a flight running, as the special keys do (the
// arrows steer it); every other key ends it.
void InteractionController::stopFlightFor(const KeyEvent& key) {
    if (key.binding != kNoBinding || !key.text.empty()) context->scene->endFlight();
}

// `m` turns steering toward the pointer on and off, and goes on to the other keys.
void InteractionController::steeringKey(const KeyEvent& key) {
    if (mouseLookEnabled && key.binding == 'm') pointerSteering = !pointerSteering;
}

// Escape, Delete, Space, `y`, `n` and Enter; false for any other key.
bool InteractionController::commandKey(const KeyEvent& key) {
    Scene* scene = context->scene;
    switch (key.binding) {
        case kBindingEscape:
            endRequested = true;
            return true;
        case kBindingDelete:
            deleteRequested = true;
            return true;
        case ' ':
            if (selected.size() == 1) scene->flyToObject(*selected.front(), kFlyToSpeed);
            return true;
        case 'y':
            // Ctrl+Y is redo, taken before.
            toggleSwitch(scene->groundLit, "Toggle Ground Lighting");
            return true;
        case 'n':
            createCollectionAtScreenCentre();
            return true;
        case kBindingEnter:
            openSelectedDocument();
            return true;
        default:
            return false;
    }
}

// `[` and `]` shrink and grow the selection until their key is let go, the
// first step on the press itself; false for any other key.
bool InteractionController::scaleKeyPressed(const KeyEvent& key) {
    if (key.binding == '[') {
        shrinkHeld = true;
        shrinkKey = key.keycode;
        shrinkStepTaken = scaleOnPress(-1);
        return true;
    }
    if (key.binding == ']') {
        growHeld = true;
        growKey = key.keycode;
        growStepTaken = scaleOnPress(1);
        return true;
    }
    return false;
}

// Alt+digit stores the camera's pose in that slot; a digit alone flies back
// to the pose stored there.
void InteractionController::bookmarkKey(const KeyEvent& key) {
    int slot = digitOfBinding(key.binding);
    if (slot < 0) return;
    Scene* scene = context->scene;
    const char* what;
    if (key.modifiers == GLUT_ACTIVE_ALT) {
        scene->storeBookmark(slot);
        what = "Bookmarked Location: ";
    } else if (scene->bookmarks[slot].valid) {
        scene->recallBookmark(slot, kRecallSpeed);
        what = "Recalled Location: ";
    } else {
        // Nothing stored there: say so rather than report a recall.
        what = "Empty Location: ";
    }
    context->setHudLine(what + context->formatNumber(static_cast<float>(slot)), kBookmarkLine);
}

// Scaling ends with the key that started it, whatever Shift or AltGr did
// meanwhile: a release can type another character than its press.
void InteractionController::keyReleased(const KeyEvent& key) {
    if (isSpecialKey(key.binding)) specialReleased(key.binding - kSpecialKeyBase);
    if (key.keycode != 0 && key.keycode == shrinkKey) {
        shrinkHeld = false;
        shrinkKey = 0;
    }
    if (key.keycode != 0 && key.keycode == growKey) {
        growHeld = false;
        growKey = 0;
    }
    // From the press to the release is one step, whatever the ticks.
    if (!shrinkHeld && !growHeld && history.openFor(scaleStep)) history.end();
}

void InteractionController::specialPressed(int key) {
    if (key == GLUT_KEY_PAGE_DOWN && turnSelectedPage(1)) return;
    if (key == GLUT_KEY_PAGE_UP && turnSelectedPage(-1)) return;
    if (stepSpecialPressed(key)) return;
    if (!keyboardMoveEnabled) return;
    int forwardBefore = moveForward, sidewaysBefore = moveSideways;
    if (key == ArrowLeft) moveSideways = -1;
    if (key == ArrowUp) moveForward = 1;
    if (key == ArrowRight) moveSideways = 1;
    if (key == ArrowDown) moveForward = -1;
    // A press owes its step even when released before the next tick; a new
    // direction starts its count again.
    if (moveForward != forwardBefore) {
        forwardOwed = moveForward;
        forwardTicks = 0;
    }
    if (moveSideways != sidewaysBefore) {
        sidewaysOwed = moveSideways;
        sidewaysTicks = 0;
    }
    // The first step on the press itself, so the screen answers at once.
    if (key == ArrowUp || key == ArrowDown) {
        stepForward();
        forwardStepTaken = true;
    }
    if (key == ArrowLeft || key == ArrowRight) {
        stepSideways();
        sidewaysStepTaken = true;
    }
}

// Releasing one of two opposite arrows stops that axis, even if the other is held.
void InteractionController::specialReleased(int key) {
    if (!keyboardMoveEnabled) return;
    if (key == ArrowLeft || key == ArrowRight) moveSideways = 0;
    if (key == ArrowUp || key == ArrowDown) moveForward = 0;
}

void InteractionController::pointerMoved(int x, int y) {
    if (mouseLookEnabled && pointerSteering) {
        pointerX = x;
        pointerY = y;
    }
    context->setDisc(x, y, kCursorRadius, 0, 0, 0, 0.1f, "cursor");
}

void InteractionController::pointerDragged(int x, int y) {
    context->scene->endFlight();
    if (mouseLookEnabled && mouseLookActive) measureLook(x, y);
    if (dragEnabled && dragActive) {
        dragPointerX = x;
        dragPointerY = y;
    }
    if (selectionEnabled && rubberBandActive) context->setRect(pressX, pressY, x, y, 0, 0, 0, 0.2f, "select");
    context->setDisc(x, y, kCursorRadius, 0, 0, 0, 0.1f, "cursor");
}

// Motion queued before a warp took effect still comes from the old frame:
// near the last position, not the centre. The first event nearer the centre
// is the first after the warp, and the warp's own jump counts for nothing.
void InteractionController::measureLook(int x, int y) {
    int fromX = lookLastX, fromY = lookLastY;
    if (lookWarpPending) {
        float toLast = std::hypot(static_cast<float>(x - lookLastX), static_cast<float>(y - lookLastY));
        float toCentre = std::hypot(static_cast<float>(x - pointerX), static_cast<float>(y - pointerY));
        if (toCentre < toLast) {
            fromX = pointerX;
            fromY = pointerY;
            lookWarpPending = false;
            lookPressFrame = false;
        }
    }
    int dx = x - fromX, dy = y - fromY;
    lookLastX = x;
    lookLastY = y;
    lookTravel += std::hypot(static_cast<float>(dx), static_cast<float>(dy));
    if (lookPressFrame) {
        lookDeltaX += dx;
        lookDeltaY += dy;
    } else {
        lookDeltaX += x - pointerX;
        lookDeltaY += y - pointerY;
    }
}

// Four independent sections: one press can start several things (a right
// press starts mouse look and records a menu position; a left press on an
// open menu also starts a rubber band).
void InteractionController::mouseButton(int button, int state, int x, int y) {
    bool ctrl = keyboard.heldModifiers() == GLUT_ACTIVE_CTRL;
    if (dragEnabled) dragButton(button, state, x, y, ctrl);
    if (selectionEnabled && button == LeftButton && !ctrl) selectionButton(state, x, y);
    if (mouseLookEnabled && button == RightButton) lookButton(state, x, y);
    if (commandsEnabled) menuButton(button, state, x, y);
}

// Ctrl + left down grabs the selection; any button up ends a drag.
void InteractionController::dragButton(int button, int state, int x, int y, bool ctrl) {
    if (ctrl && state == ButtonDown) {
        if (button == LeftButton) startDrag(x, y);
    } else if (state == ButtonUp && dragActive) {
        setSelectedTint(1, 0, 0);
        dragActive = false;
    }
}

// Each selected object that does not glide anchors itself under the grab
// point at its next drawing.
void InteractionController::startDrag(int x, int y) {
    int fromBottom = yFromBottom(y);
    for (WorldObject* object : selected) {
        if (object->animating) continue;
        object->grabX = x;
        object->grabY = fromBottom;
        object->startX = object->x;
        object->startZ = object->z;
        object->anchorPending = true;
    }
    setSelectedTint(0.7f, 0.7f, 0.5f);
    dragPointerX = x;
    dragPointerY = y;
    dragActive = true;
}

// Down starts the rubber band; up files a point pick for a click, else a
// rectangle pick from the press.
void InteractionController::selectionButton(int state, int x, int y) {
    if (state == ButtonDown) {
        rubberBandActive = true;
        pressX = x;
        pressY = y;
        return;
    }
    float travel = std::hypot(static_cast<float>(x - pressX), static_cast<float>(y - pressY));
    if (travel < clickThreshold) {
        requestPointPick(x, y);
        noteClick(x, y);
    } else {
        Scene* scene = context->scene;
        scene->pickX = pressX;
        scene->pickY = pressY;
        scene->pickEndX = x;
        scene->pickEndY = y;
        scene->rectanglePick = true;
        scene->pickRequested = true;
    }
    context->removeShape("select");
    selectionPending = true;
    rubberBandActive = false;
}

void InteractionController::requestPointPick(int x, int y) {
    Scene* scene = context->scene;
    scene->pickX = x;
    scene->pickY = y;
    scene->pickSize = 1;
    scene->rectanglePick = false;
    scene->pickRequested = true;
}

// Right down hides the pointer at the window's centre; right up brings it
// back where the press was.
void InteractionController::lookButton(int state, int x, int y) {
    if (state == ButtonDown) {
        lookStartX = x;
        lookStartY = y;
        lookTravel = 0;
        lookLastX = x;
        lookLastY = y;
        pointerX = windowWidth / 2;
        pointerY = windowHeight / 2;
        lookWarpPending = lookPressFrame = x != pointerX || y != pointerY;
        glutWarpPointer(pointerX, pointerY);
        glutSetCursor(GLUT_CURSOR_NONE);
        mouseLookActive = true;
    } else {
        lookDeltaX = 0;
        lookDeltaY = 0;
        mouseLookActive = false;
        glutWarpPointer(lookStartX, lookStartY);
        glutSetCursor(GLUT_CURSOR_INHERIT);
    }
}

// A right click asks, through a pick at its press, which menu opens; a left
// press on an open menu records the item under it for the next tick.
void InteractionController::menuButton(int button, int state, int x, int y) {
    if (button == RightButton && state == ButtonDown) {
        rightPressPending = true;
        menuX = x;
        menuY = y;
    } else if (button == RightButton && state == ButtonUp && rightPressPending) {
        // A look, not a click: a menu here would put "Exit" under the next left click.
        if (lookTravel < clickThreshold) {
            requestPointPick(menuX, menuY);
            menuRequested = true;
        }
        rightPressPending = false;
    } else if (button == LeftButton && state == ButtonDown && (collectionMenuOpen || generalMenuOpen)) {
        menuHitId = currentMenu ? currentMenu->hitTest(x, y) : kNoMenuItem;
        selectionAtMenuPress = selected;
        menuClickPending = true;
    }
}

WorldObject* InteractionController::newDocument(float x, float y, float z) {
    // Documents of one file share its texture.
    GLuint texture = context->loadTexture(kDocumentImage);
    WorldObject* document = new WorldObject();
    document->initDocument(x, y, z, context->camera, texture, true);
    return document;
}

// Placed at once, never by a later drawing: over the point of its creation
// plane under the centre of the view, or straight ahead when the view meets
// no such plane.
void InteractionController::createCollectionAtScreenCentre() {
    const Camera& camera = *context->camera;
    history.begin("Create new Collection", true);
    WorldObject* parent = newDocument(0, kNewParentHeight, 0);
    history.touchNew(parent);
    Point3 onPlane;
    if (viewCentreOnPlane(camera, kNewParentHeight, onPlane)) {
        parent->x = onPlane.x;
        parent->z = onPlane.z;
        parent->y += kNewParentLift;
    } else {
        Point3 d = camera.viewDirection();
        parent->x = camera.x + d.x * kNewParentAhead;
        parent->y = camera.y + d.y * kNewParentAhead;
        parent->z = camera.z + d.z * kNewParentAhead;
    }
    Collection* collection = new Collection(parent);
    history.touchNewCollection(collection);
    context->scene->registerCollection(collection);
    collections.push_back(collection);
    history.end();
}
