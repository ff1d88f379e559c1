// Undo and redo: their keys, and what the controller's own state does when a
// step of the history moves (the selection and an open menu keep nothing out
// of the world), and the commands that change no more than a switch.
#include <GL/glut.h>

#include <algorithm>

#include "input/interaction_controller.h"
#include "scene/message_lines.h"
#include "scene/scene.h"
#include "scene/world_context.h"
#include "scene/world_object.h"

std::string objectCountLabel(const char* verb, const std::vector<WorldObject*>& objects) {
    bool documents = std::all_of(objects.begin(), objects.end(),
                                 [](const WorldObject* object) { return object->kind == ObjectKind::Document; });
    const char* noun = documents ? (objects.size() == 1 ? "document" : "documents")
                                 : (objects.size() == 1 ? "object" : "objects");
    return std::string(verb) + " " + std::to_string(objects.size()) + " " + noun;
}

bool InteractionController::historyKey(const KeyEvent& key) {
    if (!(key.modifiers & GLUT_ACTIVE_CTRL)) return false;
    if (key.binding == 'z') {
        if (key.modifiers & GLUT_ACTIVE_SHIFT)
            redoNext();
        else
            undoLast();
        return true;
    }
    if (key.binding == 'y') {
        redoNext();
        return true;
    }
    return false;
}

// A drag or a scaling still going on ends here: its step is the one undone.
void InteractionController::endGestureSteps() {
    if (dragActive) {
        dragActive = false;
        for (WorldObject* object : selected) object->dragPending = object->anchorPending = false;
    }
    history.end();
}

void InteractionController::undoLast() {
    endGestureSteps();
    PointerTable left(0, false);
    const HistoryStep* step = history.undo(&left);
    afterHistoryMove(step, left, "Undone: ", "Nothing to undo");
}

void InteractionController::redoNext() {
    endGestureSteps();
    PointerTable left(0, false);
    const HistoryStep* step = history.redo(&left);
    afterHistoryMove(step, left, "Redone: ", "Nothing to redo");
}

void InteractionController::afterHistoryMove(const HistoryStep* step, const PointerTable& left, const char* verb,
                                             const char* none) {
    context->setHudLine(step ? verb + step->label : none, kHistoryLine);
    if (!step) return;
    selected.erase(std::remove_if(selected.begin(), selected.end(),
                                  [&](const WorldObject* object) { return left.contains(object); }),
                   selected.end());
    setSelectedTint(1, 0, 0);
    if (menuCollection && left.contains(menuCollection)) {
        context->closeMenu("collection menu");
        collectionMenuOpen = false;
        menuCollection = nullptr;
    }
}

void InteractionController::toggleSwitch(bool& value, const char* label) {
    history.begin(label, false);
    value = !value;
    history.end();
}
