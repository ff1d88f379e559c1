// Pages drawn for files that are not pictures: a text file as a printed page
// (text_page.h), anything else, and a folder, as a card that names it
// (card.h). The decode dispatch asks here first; a picture is left to the
// image decoders. The page has A4's proportions, portrait.
#pragma once

#include "assets/image_decode.h"
#include "assets/texture_loader.h"

// The page's own size: the full texture's, 2048 on its longer side.
constexpr int kPageWidth = 1448, kPageHeight = 2048;

struct DocumentPage {
    bool drawn = false;   // false: a picture, or a text file that could not be read
    ImageSize image;      // kPageWidth x kPageHeight whenever drawn
    TextureImage texture;  // the page at most sideLimit on its longer side, rows top first
};

// No GL; safe on any thread.
DocumentPage renderDocumentPage(const char* path, int sideLimit);

// The sides a page is painted at for a texture side limit: its own proportions.
TextureSides pageSides(int sideLimit);
