// Stepping through a world of files' documents with Tab and the Page keys,
// and the double click that frames one: each flies so the page fills most of
// the screen's height, seen from its front.
#include <GL/glut.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "input/interaction_controller.h"
#include "scene/scene.h"
#include "scene/world_context.h"
#include "scene/world_object.h"

namespace {

const float kFrameSpeed = 0.8f;    // as Space's flight
const int kDoubleClickMs = 400;
const int kDoubleClickSlop = 4;    // pixels between the two clicks

std::vector<WorldObject*> documentsInOrder(const Scene& scene) {
    std::vector<WorldObject*> documents;
    for (WorldObject* object : scene.objects)
        if (object->kind == ObjectKind::Document) documents.push_back(object);
    return documents;
}

}  // namespace

// Shift+Tab (X's ISO_Left_Tab) is Tab with Shift held.
bool InteractionController::stepKeyPressed(const KeyEvent& key) {
    if (!worldOfFiles || key.binding != kBindingTab) return false;
    stepThroughDocuments(key.modifiers & GLUT_ACTIVE_SHIFT ? -1 : 1);
    return true;
}

bool InteractionController::stepSpecialPressed(int key) {
    if (!worldOfFiles || (key != GLUT_KEY_PAGE_DOWN && key != GLUT_KEY_PAGE_UP)) return false;
    stepThroughDocuments(key == GLUT_KEY_PAGE_DOWN ? 1 : -1);
    return true;
}

// From the first selected document, or from before the first (after the
// last) when none is; the ends wrap round.
void InteractionController::stepThroughDocuments(int direction) {
    std::vector<WorldObject*> documents = documentsInOrder(*context->scene);
    if (documents.empty()) return;
    long count = static_cast<long>(documents.size());
    long from = direction > 0 ? -1 : count;
    if (!selected.empty()) {
        auto found = std::find(documents.begin(), documents.end(), selected.front());
        if (found != documents.end()) from = found - documents.begin();
    }
    long next = ((from + direction) % count + count) % count;
    selectOnly(documents[static_cast<std::size_t>(next)]);
    frameDocument(*documents[static_cast<std::size_t>(next)]);
}

void InteractionController::selectOnly(WorldObject* object) {
    for (WorldObject* other : selected) other->restoreTint();
    selected.assign(1, object);
    object->setTint(1, 0, 0);
}

void InteractionController::frameDocument(const WorldObject& document) {
    double aspect = windowHeight > 0 ? static_cast<double>(windowWidth) / windowHeight : 0;
    context->scene->flyToFrame(document, aspect, kFrameSpeed);
}

void InteractionController::noteClick(int x, int y) {
    if (!worldOfFiles) return;
    int now = glutGet(GLUT_ELAPSED_TIME);
    bool nearBefore = std::abs(x - lastClickX) <= kDoubleClickSlop && std::abs(y - lastClickY) <= kDoubleClickSlop;
    if (lastClickMs >= 0 && now - lastClickMs <= kDoubleClickMs && nearBefore) {
        framePending = true;
        lastClickMs = -1;  // a third click starts a new pair
        return;
    }
    lastClickMs = now;
    lastClickX = x;
    lastClickY = y;
}
