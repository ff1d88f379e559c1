// FontSet: FreeType and the fonts fontconfig lists for each family, opened
// once, with every glyph rendered once per size and kept. Internal to the
// text module: callers go through text_layout.h, which holds the lock.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "text/text_layout.h"

struct Glyph {
    bool missing = false;  // no installed font has the character: drawn as a box
    int advance = 0;       // pixels
    int left = 0, top = 0;  // the bitmap's offset from the pen: right, and up from the baseline
    int width = 0, height = 0;
    std::vector<unsigned char> coverage;  // rows top first
};

struct FontSet {
    std::mutex lock;  // held by every public text operation
    FT_Library library = nullptr;
    bool started = false;
    struct Face {
        std::string file;
        int index = 0;
        FcCharSet* characters = nullptr;  // what fontconfig says the font has
        FT_Face face = nullptr;  // opened on first use
        bool broken = false;
    };
    // Per family: the fonts in fontconfig's order of preference, the first
    // being the family's own; a character is drawn with the first that has it.
    std::map<FontFamily, std::vector<Face>> fallbacks;
    std::map<std::pair<FontFamily, char32_t>, int> faceOfCharacter;  // index into fallbacks, -1: none
    std::map<std::tuple<FontFamily, int, char32_t>, Glyph> glyphs;   // by family, size, character

    // The glyph of a character at a size, rendered on first use.
    const Glyph& glyph(FontFamily family, int pixelSize, char32_t character);
    LineMetrics metrics(FontFamily family, int pixelSize);
    // The face that has the character, or null.
    Face* faceFor(FontFamily family, char32_t character);

  private:
    void start();
    std::vector<Face>& listFor(FontFamily family);
    FT_Face open(Face& face);
};

// The one font set of the process: faces and glyphs are shared by every text
// drawn, on the GL thread and the decoding worker alike.
FontSet& theFontSet();
