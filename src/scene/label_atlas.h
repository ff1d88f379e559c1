// LabelAtlas: the documents' names rendered once each into one texture, so
// that a frame draws every name from a single binding in one batch instead
// of a texture and a state change per name. The GL thread only.
#pragma once

#include <GL/gl.h>

#include <string>
#include <unordered_map>

#include "text/text_layout.h"

// Where one line lies in the atlas, in texels from its lower left corner.
struct AtlasSlot {
    int x = 0, y = 0;
    int width = 0, height = 0;
    int baseline = 0;  // rows from the line's top edge down to its baseline
    int penX = 0;      // the column where the pen starts
};

struct LabelAtlas {
    static constexpr int kSide = 2048;  // 4 MiB of coverage; a frame's names take a quarter at most
    TextStyle style;
    GLuint texture = 0;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;  // the row being filled, from the bottom
    std::unordered_map<std::string, AtlasSlot> slots;
    bool cleared = false;  // set when a full atlas was emptied: slots handed out before are gone

    explicit LabelAtlas(TextStyle style) : style(style) {}
    ~LabelAtlas();
    LabelAtlas(const LabelAtlas&) = delete;
    LabelAtlas& operator=(const LabelAtlas&) = delete;

    // The line's slot, rendered and uploaded when it is new; null for a line
    // that draws nothing. A full atlas is emptied first (and `cleared` set).
    const AtlasSlot* slotFor(const std::string& utf8);
    void clear();
};
