/*
 * Turns a character into a rendered glyph, remembering the result of each step. glyph() asks
 * faceFor() for a face, which walks the family's list from listFor() and opens fonts through
 * open() as it needs them; where no face serves, a box is drawn instead. metrics() takes the same
 * path for the height of a line. The maps are shared state and no method here takes the lock, so
 * the caller must already hold it.
 */
#include "text/font_set.h"

#include <algorithm>
#include <cmath>

namespace {

const char* familyName(FontFamily family) { return family == FontFamily::Monospace ? "monospace" : "sans-serif"; }

// A box outline for a character no font has: it must show as something.
Glyph boxGlyph(int pixelSize) {
    Glyph box;
    box.missing = true;
    // At 20 pixels: advance 12, width 10, height 14, stroke 1. The minimums keep a hollow middle
    // from vanishing into nothing at tiny sizes.
    box.advance = std::max(3, int(std::lround(pixelSize * 0.6)));
    box.width = std::max(2, box.advance - 2);
    box.height = std::max(3, int(std::lround(pixelSize * 0.72)));
    box.left = 1;
    box.top = box.height;
    box.coverage.assign(std::size_t(box.width) * box.height, 0);
    const int stroke = std::max(1, pixelSize / 14);
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x)
            if (x < stroke || y < stroke || x >= box.width - stroke || y >= box.height - stroke)
                box.coverage[std::size_t(y) * box.width + x] = 255;
    return box;
}

}  // namespace

// Never destroyed: the decoding worker may still be painting a page when the
// process ends, and nothing of it needs undoing at exit.
FontSet& theFontSet() {
    static FontSet* const fonts = new FontSet();
    return *fonts;
}

void FontSet::start() {
    if (started) return;
    started = true;
    FcInit();
    // A null library makes open() return null for each font, so text still appears, as boxes.
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
}

std::vector<FontSet::Face>& FontSet::listFor(FontFamily family) {
    start();
    auto found = fallbacks.find(family);
    if (found != fallbacks.end()) return found->second;
    std::vector<Face>& list = fallbacks[family];
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(familyName(family)));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    // Trimmed: only fonts that add characters to those before them.
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    for (int i = 0; sorted && i < sorted->nfont; ++i) {
        FcChar8* file = nullptr;
        int index = 0;
        FcCharSet* characters = nullptr;
        if (FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
        FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &index);
        if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &characters) != FcResultMatch) continue;
        Face face;
        face.file = reinterpret_cast<const char*>(file);
        face.index = index;
        // A reference of its own: the pointer read from the pattern belongs to the sorted set,
        // which is destroyed below.
        face.characters = FcCharSetCopy(characters);
        list.push_back(face);
    }
    if (sorted) FcFontSetDestroy(sorted);
    FcPatternDestroy(pattern);
    return list;
}

FT_Face FontSet::open(Face& face) {
    // A font that failed once is not tried again; its null face is returned.
    if (face.face || face.broken || !library) return face.face;
    if (FT_New_Face(library, face.file.c_str(), face.index, &face.face) != 0) {
        face.face = nullptr;
        face.broken = true;
    }
    return face.face;
}

FontSet::Face* FontSet::faceFor(FontFamily family, char32_t character) {
    std::vector<Face>& list = listFor(family);
    auto known = faceOfCharacter.find({family, character});
    if (known != faceOfCharacter.end()) return known->second < 0 ? nullptr : &list[known->second];
    int chosen = -1;
    for (std::size_t i = 0; i < list.size() && chosen < 0; ++i) {
        // Fontconfig's character set is checked first, so that fonts without the character are not
        // opened. FreeType then confirms it, index 0 being its missing glyph.
        if (!FcCharSetHasChar(list[i].characters, character)) continue;
        FT_Face face = open(list[i]);
        if (face && FT_Get_Char_Index(face, character) != 0) chosen = int(i);
    }
    // A failed search is kept too, as -1, and not repeated.
    faceOfCharacter[{family, character}] = chosen;
    return chosen < 0 ? nullptr : &list[chosen];
}

const Glyph& FontSet::glyph(FontFamily family, int pixelSize, char32_t character) {
    auto key = std::make_tuple(family, pixelSize, character);
    auto found = glyphs.find(key);
    if (found != glyphs.end()) return found->second;
    Glyph made;
    Face* face = faceFor(family, character);
    FT_Face ft = face ? face->face : nullptr;
    // The size is set each time because one face serves all sizes. Only gray bitmaps pass, as the
    // copy below reads one byte per pixel.
    if (ft && FT_Set_Pixel_Sizes(ft, 0, FT_UInt(pixelSize)) == 0 &&
        FT_Load_Char(ft, character, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0 &&
        ft->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        const FT_Bitmap& bitmap = ft->glyph->bitmap;
        // FreeType counts in 64ths of a pixel; adding 32 rounds to the nearest: 672 (10.5 pixels)
        // gives 11.
        made.advance = int((ft->glyph->advance.x + 32) >> 6);
        made.left = ft->glyph->bitmap_left;
        made.top = ft->glyph->bitmap_top;
        made.width = int(bitmap.width);
        made.height = int(bitmap.rows);
        made.coverage.resize(std::size_t(made.width) * made.height);
        // Rows are copied one by one, since the pitch can be wider than the row.
        for (int y = 0; y < made.height; ++y)
            for (int x = 0; x < made.width; ++x)
                made.coverage[std::size_t(y) * made.width + x] = bitmap.buffer[y * bitmap.pitch + x];
    } else {
        made = boxGlyph(pixelSize);
    }
    // Boxes are kept as well. The reference outlasts later insertions, as a std::map does not move
    // its entries.
    return glyphs.emplace(key, std::move(made)).first->second;
}

LineMetrics FontSet::metrics(FontFamily family, int pixelSize) {
    // Estimates for when no face can be used: 19 and 5 at 20 pixels.
    LineMetrics line{int(std::lround(pixelSize * 0.93)), int(std::lround(pixelSize * 0.24))};
    Face* face = faceFor(family, U'M');
    if (face && face->face && FT_Set_Pixel_Sizes(face->face, 0, FT_UInt(pixelSize)) == 0) {
        // Both round up, so that no part of a pixel is lost: an ascender of 1000 gives 16, a
        // descender of -300 gives 5.
        line.ascent = int((face->face->size->metrics.ascender + 63) >> 6);
        line.descent = int((-face->face->size->metrics.descender + 63) >> 6);
    }
    return line;
}
