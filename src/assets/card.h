// A card for a file no decoder draws (an office file, an archive, a video)
// or a folder: a page that shows its name, its kind in the shared MIME
// database's words and its size, so that it can be told apart, arranged and
// opened with its own application.
#pragma once

#include <string>

#include "assets/mime_kind.h"
#include "text/text_layout.h"

// The lines a card shows below its band: the name's, then the kind, then the
// size as "12.3 kB" (none for a folder).
struct CardText {
    std::string name, kind, size;
    std::string badge;  // big in the band: the name's extension in capitals, or "Folder"
};
CardText cardText(const char* path, const MimeKind& kind);

void renderCard(const CardText& text, bool folder, RgbCanvas& page);
