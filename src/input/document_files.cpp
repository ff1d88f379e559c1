// The files behind the documents: the selected one's name in a message line,
// and Enter opening it with the desktop's default application.
#include <cstdio>
#include <string>

#include "input/desktop_opener.h"
#include "input/interaction_controller.h"
#include "scene/document_labels.h"
#include "scene/message_lines.h"
#include "scene/scene.h"
#include "scene/world_context.h"
#include "scene/world_object.h"

const WorldObject* InteractionController::selectedFileDocument() const {
    if (selected.size() != 1 || selected.front()->sourcePath.empty()) return nullptr;
    return selected.front();
}

// The whole name, as its bytes are, in the desktop's fonts: the overlay
// shortens it to the window and draws any script. Written only when it
// changes, so that a world at rest stays unchanged.
void InteractionController::showSelectedFileName() {
    const WorldObject* document = selectedFileDocument();
    std::string text = document ? "File: " + fileNameOf(document->sourcePath) : "";
    const Scene& scene = *context->scene;
    if (scene.hudLines[kFileNameLine] != text || scene.hudLineFonts[kFileNameLine] != LineFont::Desktop)
        context->setHudLine(text, kFileNameLine, LineFont::Desktop);
}

void InteractionController::openSelectedDocument() {
    const WorldObject* document = selectedFileDocument();
    if (!document) return;
    std::string error;
    if (!openWithDesktop(document->sourcePath, &error))
        std::fprintf(stderr, "orrelan-world: cannot start xdg-open for \"%s\": %s\n", document->sourcePath.c_str(),
                     error.c_str());
}
