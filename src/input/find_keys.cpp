// The find line's keys: `/` or Ctrl+F opens it; while it is open every typed
// character is its text and runs no command; Enter and Tab step to the next
// match, Shift+Tab to the previous, each selected and flown to; Escape closes.
#include <GL/glut.h>

#include "input/interaction_controller.h"
#include "input/key_event.h"
#include "scene/scene.h"
#include "scene/world_context.h"
#include "scene/world_object.h"

bool InteractionController::findKey(const KeyEvent& key) {
    const bool ctrl = (key.modifiers & GLUT_ACTIVE_CTRL) != 0, alt = (key.modifiers & GLUT_ACTIVE_ALT) != 0;
    if (!find.open) {
        if (key.repeat || key.keycode == 0) return false;
        const bool opens = (key.binding == '/' && !ctrl && !alt) || (key.binding == 'f' && ctrl && !alt);
        if (!opens) return false;
        context->scene->endFlight();
        find.openLine();
        showFind();
        return true;
    }
    // The arrows still fly, and Page Up and Down still turn a document's pages.
    if (isSpecialKey(key.binding)) return false;
    switch (key.binding) {
        case kBindingEscape:
            if (!key.repeat) find.close();
            break;
        case kBindingBackSpace:
            find.eraseLast();
            break;
        case kBindingEnter:
            if (!key.repeat) stepFind(1);
            break;
        case kBindingTab:
            if (!key.repeat) stepFind(key.modifiers & GLUT_ACTIVE_SHIFT ? -1 : 1);
            break;
        default:
            // Ctrl and Alt with a key type nothing (Ctrl+F again, Ctrl+Z): they neither type nor run.
            if (!ctrl && !alt) typeIntoFind(key.text);
            break;
    }
    showFind();
    return true;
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
    selectOnly(match);
    frameDocument(*match);
}

// The matches afresh (the world may have lost documents since), and what the
// bar and the highlights show; true when any of it changed.
bool InteractionController::showFind() {
    Scene& scene = *context->scene;
    const FindBar before = scene.findBar;
    if (find.open) find.refresh(scene.objects);
    scene.findBar.open = find.open;
    scene.findBar.text = find.text;
    scene.findBar.count = find.countText();
    scene.findBar.nothingFound = !find.text.empty() && find.matches.empty();
    std::unordered_set<const WorldObject*> highlighted(find.matches.begin(), find.matches.end());
    const bool highlightsChanged = highlighted != scene.labels.highlighted;
    if (highlightsChanged) scene.labels.highlighted.swap(highlighted);
    return highlightsChanged || before.open != scene.findBar.open || before.text != scene.findBar.text ||
           before.count != scene.findBar.count;
}
