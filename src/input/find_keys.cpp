// The find line's keys: `/` or Ctrl+F opens it; while it is open every typed
// character is its text and runs no command; Enter and Tab step to the next
// match, Shift+Tab to the previous, each selected and flown to; Escape closes.
#include <GL/glut.h>
#include <X11/keysym.h>

#include <cmath>

#include "camera/angles.h"
#include "camera/camera.h"
#include "input/interaction_controller.h"
#include "scene/scene.h"
#include "scene/world_context.h"
#include "scene/world_object.h"

namespace {

const unsigned char kControlF = 6;
const unsigned char kBackspace = 8;
const unsigned char kTab = 9;
const unsigned char kReturn = 13;
const unsigned char kEscapeCode = 27;
const float kFindFlightSpeed = 0.8f;
const float kFramedShare = 0.8f;  // of the screen's height the document fills when framed

// GLUT hands typed characters over as Latin-1 bytes.
std::string latin1AsUtf8(unsigned char key) {
    if (key < 0x80) return std::string(1, static_cast<char>(key));
    return {static_cast<char>(0xC0 | (key >> 6)), static_cast<char>(0x80 | (key & 0x3F))};
}

// Level, in front of the document on the side the start camera looks at (the
// start camera looks along +x), so near that the page fills about 80 % of the
// screen's height.
void flyToFrame(Scene& scene, const WorldObject& document) {
    const float height = document.scale * document.shapeHeight;
    const float halfView = std::tan(radians(scene.camera->fieldOfView / 2));
    const float distance = std::max(height / (kFramedShare * 2 * halfView), 2.0f);
    scene.flightSpeed = kFindFlightSpeed;
    scene.flightTargetX = document.x - distance;
    scene.flightTargetY = document.y;
    scene.flightTargetZ = document.z;
    scene.flightTargetYaw = 0;
    scene.flightTargetPitch = 0;
    scene.flightActive = true;
}

}  // namespace

bool InteractionController::findKey(unsigned char key, int modifiers) {
    const bool ctrl = (modifiers & GLUT_ACTIVE_CTRL) != 0;
    if (!find.open) {
        const bool opens = (key == '/' && !ctrl && !(modifiers & GLUT_ACTIVE_ALT)) || (key == kControlF && ctrl);
        if (!opens) return false;
        find.openLine();
        showFind();
        return true;
    }
    switch (key) {
        case kEscapeCode:
            find.close();
            break;
        case kBackspace:
            find.eraseLast();
            break;
        case kReturn:
            stepFind(1);
            break;
        case kTab:
            stepFind(modifiers & GLUT_ACTIVE_SHIFT ? -1 : 1);
            break;
        default:
            if (!ctrl && !(modifiers & GLUT_ACTIVE_ALT)) typeIntoFind(latin1AsUtf8(key));
            break;
    }
    showFind();
    return true;
}

// GLUT hands over no character for Tab with Shift (X names that key
// ISO_Left_Tab, which has no text), so while the line is open the tick reads
// the held keys for it and steps back once per press.
void InteractionController::pollFindShiftTab() {
    if (!find.open) return;
    const bool shift = keyboard.keyDown(XK_Shift_L) || keyboard.keyDown(XK_Shift_R);
    const bool down = shift && keyboard.keyDown(XK_ISO_Left_Tab);
    if (down && !find.shiftTabHeld) stepFind(-1);
    find.shiftTabHeld = down;
}

void InteractionController::typeIntoFind(const std::string& utf8) {
    if (!find.open) return;
    find.type(utf8);
    showFind();
}

void InteractionController::stepFind(int direction) {
    find.refresh(context->scene->objects);
    WorldObject* match = find.step(direction);
    if (!match) return;
    for (WorldObject* object : selected) object->restoreTint();
    selected.assign(1, match);
    match->setTint(1, 0, 0);
    flyToFrame(*context->scene, *match);
}

// The matches afresh (the world may have lost documents since), and what the
// bar and the highlights show; true when any of it changed.
bool InteractionController::showFind() {
    Scene& scene = *context->scene;
    FindBar before = scene.findBar;
    const std::size_t highlightedBefore = scene.labels.highlighted.size();
    if (find.open) find.refresh(scene.objects);
    scene.findBar.open = find.open;
    scene.findBar.text = find.text;
    scene.findBar.count = find.countText();
    scene.findBar.nothingFound = !find.text.empty() && find.matches.empty();
    std::unordered_set<const WorldObject*> highlighted(find.matches.begin(), find.matches.end());
    const bool highlightsChanged = highlighted != scene.labels.highlighted;
    if (highlightsChanged) scene.labels.highlighted.swap(highlighted);
    return highlightsChanged || highlightedBefore != scene.labels.highlighted.size() || before.open != scene.findBar.open ||
           before.text != scene.findBar.text || before.count != scene.findBar.count;
}
