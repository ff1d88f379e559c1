// The files behind the documents: the selected one's name in a message line,
// and Enter opening it with the desktop's default application.
#include <cstdio>
#include <string>

#include <algorithm>

#include "assets/texture_loader.h"
#include "assets/texture_registry.h"
#include "input/desktop_opener.h"
#include "input/interaction_controller.h"
#include "scene/document_labels.h"
#include "scene/message_lines.h"
#include "scene/scene.h"
#include "scene/world_context.h"
#include "scene/world_object.h"

namespace {

// Pages of the document's texture; 1 for a picture.
int pageCountOf(const WorldObject& document) {
    const SharedTexture* shared = theTextureRegistry().find(document.texture);
    return shared ? shared->pageCount : 1;
}

// The document's texture turned to `page`; false (the page shown kept, the
// failure reported) when that page cannot be drawn.
bool showPage(WorldObject& document, int page) {
    const GLuint texture = acquireSharedPage(document.sourcePath.c_str(), page);
    if (texture == kTextureLoadFailed) return false;
    if (document.ownsTexture) releaseSharedTexture(document.texture);
    document.texture = texture;
    document.ownsTexture = true;
    document.page = page;
    // Pages of one document may differ in shape (a landscape page among portrait ones).
    if (const SharedTexture* shared = theTextureRegistry().find(texture))
        document.fitShapeTo(shared->imageWidth, shared->imageHeight);
    return true;
}

}  // namespace

const WorldObject* InteractionController::selectedFileDocument() const {
    if (selected.size() != 1 || selected.front()->sourcePath.empty()) return nullptr;
    return selected.front();
}

// The whole name, as its bytes are, in the desktop's fonts: the overlay
// shortens it to the window and draws any script; a document of pages says
// which is shown. Written only when it changes, so that a world at rest stays
// unchanged.
void InteractionController::showSelectedFileName() {
    const WorldObject* document = selectedFileDocument();
    std::string text = document ? "File: " + fileNameOf(document->sourcePath) : "";
    const int pages = document ? pageCountOf(*document) : 1;
    if (pages > 1)
        text += " \xe2\x80\x94 page " + std::to_string(document->page + 1) + " of " + std::to_string(pages);
    const Scene& scene = *context->scene;
    if (scene.hudLines[kFileNameLine] != text || scene.hudLineFonts[kFileNameLine] != LineFont::Desktop)
        context->setHudLine(text, kFileNameLine, LineFont::Desktop);
}

bool InteractionController::turnSelectedPage(int step) {
    const WorldObject* selectedDocument = selectedFileDocument();
    if (!selectedDocument) return false;
    WorldObject& document = *selected.front();
    const int pages = pageCountOf(document);
    if (pages <= 1) return false;
    const int page = std::clamp(document.page + step, 0, pages - 1);
    if (page != document.page && showPage(document, page)) showSelectedFileName();
    return true;
}

// A document still awaiting its overview keeps its page until the overview
// tells how many it has.
void InteractionController::showKeptPages() {
    for (WorldObject* object : context->scene->objects)
        if (!object->awaitingOverview) showKeptPage(*object);
}

void InteractionController::showKeptPage(WorldObject& document) {
    if (document.page <= 0 || document.sourcePath.empty()) return;
    const int page = document.page;
    document.page = 0;
    if (page < pageCountOf(document)) showPage(document, page);
}

void InteractionController::openSelectedDocument() {
    const WorldObject* document = selectedFileDocument();
    if (!document) return;
    std::string error;
    if (!openWithDesktop(document->sourcePath, &error))
        std::fprintf(stderr, "orrelan-world: cannot start xdg-open for \"%s\": %s\n", document->sourcePath.c_str(),
                     error.c_str());
}
