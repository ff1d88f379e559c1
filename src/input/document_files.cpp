// The files behind the documents: the selected one's name in a message line,
// and Enter opening it with the desktop's default application.
#include <cstdio>
#include <string>

#include <algorithm>

#include "assets/texture_loader.h"
#include "assets/texture_registry.h"
#include "input/desktop_opener.h"
#include "input/interaction_controller.h"
#include "scene/message_lines.h"
#include "scene/scene.h"
#include "scene/world_context.h"
#include "scene/world_object.h"

namespace {

std::string fileNameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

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

// The screen's font has the Latin-1 letters: UTF-8 names are shown in them,
// and a character beyond them, or a broken sequence, as '?'.
std::string latin1ForScreen(const std::string& utf8) {
    std::string shown;
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            shown += static_cast<char>(lead);
            i += 1;
            continue;
        }
        std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        bool whole = i + length <= utf8.size();
        for (std::size_t k = 1; whole && k < length; ++k)
            whole = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
        unsigned code = length == 2 && whole ? ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) : 0;
        shown += code >= 0xA0 && code <= 0xFF ? static_cast<char>(code) : '?';
        i += whole ? length : 1;
    }
    return shown;
}

const WorldObject* InteractionController::selectedFileDocument() const {
    if (selected.size() != 1 || selected.front()->sourcePath.empty()) return nullptr;
    return selected.front();
}

// Written only when it changes, so that a world at rest stays unchanged. The
// screen's font has no dash longer than the hyphen.
void InteractionController::showSelectedFileName() {
    const WorldObject* document = selectedFileDocument();
    std::string text = document ? "File: " + latin1ForScreen(fileNameOf(document->sourcePath)) : "";
    const int pages = document ? pageCountOf(*document) : 1;
    if (pages > 1)
        text += " - page " + std::to_string(document->page + 1) + " of " + std::to_string(pages);
    if (context->scene->hudLines[kFileNameLine] != text) context->setHudLine(text, kFileNameLine);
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

void InteractionController::showKeptPages() {
    for (WorldObject* object : context->scene->objects)
        if (object->page > 0 && !object->sourcePath.empty()) {
            const int page = object->page;
            object->page = 0;
            if (page < pageCountOf(*object)) showPage(*object, page);
        }
}

void InteractionController::openSelectedDocument() {
    const WorldObject* document = selectedFileDocument();
    if (!document) return;
    std::string error;
    if (!openWithDesktop(document->sourcePath, &error))
        std::fprintf(stderr, "orrelan-world: cannot start xdg-open for \"%s\": %s\n", document->sourcePath.c_str(),
                     error.c_str());
}
