// LabelAtlas: the documents' names rendered once each, on their backing, into
// one texture, so that a frame draws every name as one quad from a single
// binding in one batch, instead of a backing, a texture and a state change
// per name. The GL thread only.
#pragma once

#include <GL/gl.h>

#include <string>
#include <unordered_map>

#include "text/text_layout.h"

// Where one name on its backing lies in the atlas, in texels from its lower left corner.
struct AtlasSlot {
    int x = 0, y = 0;
    int width = 0, height = 0;
    int penX = 0;  // the column where the name's pen starts
};

// Texels of black text over a translucent white backing, premultiplied into
// one luminance and alpha so that a single blended quad leaves the pixels of
// the backing drawn first and the text over it; modulated by the current
// colour, the backing takes that colour and the text stays black.
constexpr float kBackingAlpha = 0.75f;

struct LabelAtlas {
    static constexpr int kSide = 2048;  // 8 MiB; a frame's names take a quarter at most
    TextStyle style;
    int padding = 3;  // of backing round the text
    GLuint texture = 0;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;  // the row being filled, from the bottom
    std::unordered_map<std::string, AtlasSlot> slots;
    bool cleared = false;  // set when a full atlas was emptied: slots handed out before are gone

    LabelAtlas(TextStyle style, int padding) : style(style), padding(padding) {}
    ~LabelAtlas();
    LabelAtlas(const LabelAtlas&) = delete;
    LabelAtlas& operator=(const LabelAtlas&) = delete;

    // The name's slot, rendered and uploaded when it is new; null for a name
    // that draws nothing. Every slot is as high as the font's line and the
    // padding. A full atlas is emptied first (and `cleared` set).
    const AtlasSlot* slotFor(const std::string& utf8);
    void clear();
};
