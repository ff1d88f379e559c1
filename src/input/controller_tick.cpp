// The controller's fixed-rate tick: key movement, mouse look and steering,
// applying a selection, dragging, then scaling, deleting and the menu steps.
#include <GL/glut.h>

#include <algorithm>
#include <deque>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>

#include "camera/camera.h"
#include "input/interaction_controller.h"
#include "menus/radial_menu.h"
#include "scene/collection.h"
#include "scene/pointer_table.h"
#include "scene/scene.h"
#include "scene/world_context.h"
#include "scene/world_object.h"
#include "window/window_size.h"

namespace {

const float kMoveStep = 1.5f;    // world units per tick per held arrow axis
const float kScaleStep = 0.5f;   // per tick per held bracket key
const float kLookDivisor = 5;    // pixels per degree: 0.2 degrees per pixel
const float kSteeringSpeed = 0.05f;

void setScale(WorldObject& object, float scale) {
    object.scale = scale < kMinDocumentScale ? kMinDocumentScale : scale > kMaxDocumentScale ? kMaxDocumentScale : scale;
}

// Held keys in a world of files, counted in 16 ms ticks: an arrow steps once
// at its press and again only once it is held past a tap (so a nudge moves one
// step); from 0.3 s on, arrows and brackets speed up to four times the rate
// within a second, so a large world can be crossed.
const int kTapTicks = 9;        // about 0.15 s
const int kFullRateTicks = 19;  // about 0.3 s
const int kRampTicks = 62;      // about 1 s
const float kMaxSpeedUp = 4;

float speedUp(int ticks) {
    if (ticks < kFullRateTicks) return 1;
    float ramp = 1 + (kMaxSpeedUp - 1) * static_cast<float>(ticks - kFullRateTicks) / kRampTicks;
    return ramp < kMaxSpeedUp ? ramp : kMaxSpeedUp;
}

// The share of a step an arrow's axis moves in its `ticks`-th tick.
float arrowStepShare(int ticks) {
    if (ticks == 0) return 1;
    if (ticks < kTapTicks) return 0;
    return speedUp(ticks);
}

// One axis: the held direction, else a press's owed step; none resets the count.
void moveAxis(WorldContext& context, int held, int& owed, int& ticks, CameraMove ahead, CameraMove back) {
    int direction = held != 0 ? held : owed;
    owed = 0;
    if (direction == 0) {
        ticks = 0;
        return;
    }
    float share = arrowStepShare(ticks++);
    if (share > 0) context.moveCamera(static_cast<int>(direction > 0 ? ahead : back), kMoveStep * share);
}

}  // namespace

// The order matters: a selection that arrives in this tick is dragged, scaled
// or deleted in the same tick, and takes the pick results before the menus look.
bool InteractionController::tick() {
    WindowSize window = windowSizeNow();
    windowWidth = window.width;
    windowHeight = window.height;
    const Camera& camera = *context->camera;
    const float poseBefore[] = {camera.x, camera.y, camera.z, camera.yaw, camera.pitch};
    // A drag is one step once its last move has been drawn.
    if (!dragActive && history.openFor(dragStep) && !history.drawingPending()) history.end();
    bool applying = hasWorkToApply();
    const std::deque<std::string> linesBefore = context->scene->hudLines;  // the file name line follows the selection
    if (keyboardMoveEnabled) moveByKeys();
    if (mouseLookEnabled) mouseLook();
    if (selectionEnabled) applySelection();
    if (dragEnabled) dragSelection();
    if (commandsEnabled) runCommands();
    const bool findChanged = showFind();
    showSelectedFileName();
    const float poseAfter[] = {camera.x, camera.y, camera.z, camera.yaw, camera.pitch};
    bool linesChanged = context->scene->hudLines != linesBefore;
    return applying || linesChanged || findChanged ||
           !std::equal(std::begin(poseBefore), std::end(poseBefore), std::begin(poseAfter));
}

// A held drag sets a drag step for the next drawing on every tick.
bool InteractionController::hasWorkToApply() const {
    bool selectionActs = !selected.empty() && (dragActive || shrinkHeld || growHeld);
    return selectionPending || selectionActs || deleteRequested || menuRequested || menuClickPending;
}

// An axis whose arrow took its step on the press leaves this tick's out, so
// a hold moves as far as ever, only a tick sooner.
void InteractionController::moveByKeys() {
    if (!std::exchange(forwardStepTaken, false)) stepForward();
    if (!std::exchange(sidewaysStepTaken, false)) stepSideways();
}

// A world of files speeds up while an arrow is held and owes a tap its step.
void InteractionController::stepForward() {
    if (worldOfFiles) {
        moveAxis(*context, moveForward, forwardOwed, forwardTicks, CameraMove::Forward, CameraMove::Backward);
        return;
    }
    if (moveForward == 1)
        context->moveCamera(static_cast<int>(CameraMove::Forward), kMoveStep);
    else if (moveForward == -1)
        context->moveCamera(static_cast<int>(CameraMove::Backward), kMoveStep);
}

void InteractionController::stepSideways() {
    if (worldOfFiles) {
        moveAxis(*context, moveSideways, sidewaysOwed, sidewaysTicks, CameraMove::StrafeRight, CameraMove::StrafeLeft);
        return;
    }
    if (moveSideways == 1) context->moveCamera(static_cast<int>(CameraMove::StrafeRight), kMoveStep);
    if (moveSideways == -1) context->moveCamera(static_cast<int>(CameraMove::StrafeLeft), kMoveStep);
}

// The pointer goes back to the centre after every tick, so motion events are
// always measured against it.
void InteractionController::mouseLook() {
    Camera* camera = context->camera;
    camera->turnSpeed = kSteeringSpeed;
    if (mouseLookActive) {
        camera->addYaw(static_cast<float>(lookDeltaX / static_cast<double>(kLookDivisor)));
        camera->addPitch(-lookDeltaY / kLookDivisor);
        lookDeltaX = 0;
        lookDeltaY = 0;
        glutWarpPointer(windowWidth / 2, windowHeight / 2);
        pointerX = windowWidth / 2;
        pointerY = windowHeight / 2;
        if (lookLastX != pointerX || lookLastY != pointerY) lookWarpPending = true;
    }
    if (pointerSteering) camera->turnTowardPointer(pointerX, pointerY);
}

void InteractionController::applySelection() {
    if (!selectionPending) return;
    for (WorldObject* object : selected) object->restoreTint();
    selected.clear();

    Scene* scene = context->scene;
    WorldObject* result = scene->popPickResult();
    if (!result) {
        // Still waiting for the frame to pick: try again next tick.
        if (scene->pickRequested) return;
        selectionPending = false;
        framePending = false;
        return;
    }
    // One flat table sized for every result at once: a node per result
    // scattered the heap and grew faster than the selection.
    PointerTable seen(scene->pickResults.size() + 1, false);
    for (; result; result = scene->popPickResult()) {
        if (!seen.insert(result)) continue;
        result->setTint(1, 0, 0);
        selected.push_back(result);
    }
    selectionPending = false;
    if (framePending && selected.size() == 1 && selected.front()->kind == ObjectKind::Document)
        frameDocument(*selected.front());
    framePending = false;
}

void InteractionController::dragSelection() {
    if (!dragActive || selected.empty()) return;
    // One step for the whole drag, begun again should another change have ended it.
    if (!history.openFor(dragStep)) {
        history.begin(objectCountLabel("Move", selected), false);
        dragStep = history.serial;
    }
    int fromBottom = yFromBottom(dragPointerY);
    for (WorldObject* object : selected) {
        if (object->animating) continue;
        history.touch(object);
        object->dragX = dragPointerX;
        object->dragY = fromBottom;
        object->dragRelative = true;
        object->dragPending = true;
    }
    ++context->scene->changeCount;
}

void InteractionController::runCommands() {
    float scaleStep = kScaleStep;
    if (worldOfFiles) {
        scaleTicks = shrinkHeld || growHeld ? scaleTicks + 1 : 0;
        if (scaleTicks > 0) scaleStep *= speedUp(scaleTicks - 1);
    }
    // A bracket that scaled on its press leaves this tick's step out.
    const bool shrunkOnPress = std::exchange(shrinkStepTaken, false);
    const bool grownOnPress = std::exchange(growStepTaken, false);
    if (shrinkHeld && !shrunkOnPress) scaleSelection(-scaleStep);
    if (growHeld && !grownOnPress) scaleSelection(scaleStep);
    if (deleteRequested) {
        deleteSelection();
        deleteRequested = false;
    }
    handleMenuRequest();
    handleMenuClick();
}

// The selection's scaling while a bracket is held is one step, begun at the
// first tick that scales and ended by the release.
void InteractionController::scaleSelection(float step) {
    if (selected.empty()) return;
    if (!history.openFor(scaleStep)) {
        history.begin(objectCountLabel("Scale", selected), false);
        scaleStep = history.serial;
    }
    for (WorldObject* object : selected) {
        history.touch(object);
        setScale(*object, object->scale + step);
    }
    ++context->scene->changeCount;
}

// The first step of a bracket pressed, at the rate a hold begins with: the
// selection as it is, unless a pick is still to apply.
bool InteractionController::scaleOnPress(float direction) {
    if (!commandsEnabled || selectionPending || selected.empty()) return false;
    scaleSelection(direction * kScaleStep);
    return true;
}

// A collection whose parent goes is dropped here too, so that a deleted
// parent can never match a pick result and no command reads it. Everything
// goes in one batch, in the order deleting the objects one by one would take.
void InteractionController::deleteSelection() {
    std::unordered_map<const WorldObject*, std::vector<Collection*>> byParent;
    for (Collection* collection : collections) byParent[collection->parent].push_back(collection);
    std::vector<Collection*> orphaned;  // by their parent's place in the selection, then as listed
    for (const WorldObject* object : selected) {
        auto found = byParent.find(object);
        if (found == byParent.end()) continue;
        orphaned.insert(orphaned.end(), found->second.begin(), found->second.end());
        byParent.erase(found);
    }
    // Children still waiting for registration become world objects first,
    // so the scene owns them once their collection is gone. A collection
    // without any has had them all made world objects already.
    std::deque<WorldObject*> stranded;
    for (const Collection* collection : orphaned)
        if (collection->pendingRegistration)
            stranded.insert(stranded.end(), collection->children.begin(), collection->children.end());
    Scene* scene = context->scene;
    history.begin("", true);
    recordDeletion(orphaned);
    std::size_t registered = scene->objects.size();
    scene->addObjects(stranded);
    for (std::size_t i = registered; i < scene->objects.size(); ++i) history.touchArriving(scene->objects[i]);
    std::vector<WorldObject*> gone = scene->detachObjects(selected);
    for (WorldObject* object : gone) history.markGone(object);
    for (Collection* collection : orphaned) {
        history.markGone(collection);
        detachCollection(collection);  // the history holds it now
    }
    history.steps.back().label = objectCountLabel("Delete", gone);
    history.end();
    selected.clear();
}

// What a deletion of the selection touches: the collections it takes, the
// ones that lose children (whose others are laid out again), and the objects.
void InteractionController::recordDeletion(const std::vector<Collection*>& orphaned) {
    PointerTable doomed(selected.size(), false);
    for (const WorldObject* object : selected) doomed.insert(object);
    for (Collection* collection : context->scene->collections) {
        bool loses = false;
        for (const WorldObject* child : collection->children) loses = loses || doomed.contains(child);
        if (loses) history.touchCollection(collection);
    }
    // A collection that goes leaves its children as they stand (those still
    // waiting for a frame become world objects: the caller touches them).
    for (Collection* collection : orphaned) history.touchCollection(collection, false);
    history.expect(selected.size());
    for (WorldObject* object : selected) history.touch(object);
    history.notePlaces();
}

void InteractionController::dropCollection(Collection* collection) {
    detachCollection(collection);
    delete collection;
}

void InteractionController::detachCollection(Collection* collection) {
    collections.erase(std::remove(collections.begin(), collections.end(), collection), collections.end());
    context->scene->removeCollection(collection);
    if (menuCollection == collection) {
        context->closeMenu("collection menu");
        collectionMenuOpen = false;
        menuCollection = nullptr;
    }
}
