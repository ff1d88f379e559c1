#include "assets/document_page.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "assets/card.h"
#include "assets/mime_kind.h"
#include "assets/text_page.h"

// Painted at the page's proportions, as a photograph is decoded: the chain
// scales it to the texture's powers of two.
TextureSides pageSides(int sideLimit) {
    const int height = std::min(kPageHeight, sideLimit);
    return TextureSides{int(std::lround(double(height) * kPageWidth / kPageHeight)), height};
}

DocumentPage renderDocumentPage(const char* path, int sideLimit) {
    DocumentPage page;
    const MimeKind kind = mimeKindOf(path);
    if (kind.picture) return page;
    const TextureSides sides = pageSides(sideLimit);
    RgbCanvas canvas(sides.width, sides.height, 255, 255, 255);
    if (kind.text) {
        // Unreadable: the image decoders' path reports it in the loader's words.
        if (!renderTextPage(path, canvas)) return page;
    } else {
        renderCard(cardText(path, kind), kind.folder, canvas);
    }
    page.drawn = true;
    page.image = ImageSize{kPageWidth, kPageHeight};
    page.texture.width = canvas.width;
    page.texture.height = canvas.height;
    page.texture.scaled = std::move(canvas.rgb);
    return page;
}
