/*
 * Packs rendered names into one texture, in rows filled left to right and stacked upward.
 * slotFor() answers known names from the map; for a new one it renders the text, finds room,
 * blends text and backing into texels, uploads them and records the slot. When no row is left,
 * clear() drops every slot and packing restarts at the corner.
 */
#include "scene/label_atlas.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kSpacing = 1;  // texels kept clear between lines, so nearest sampling never bleeds

}  // namespace

LabelAtlas::~LabelAtlas() {
    if (texture != 0) glDeleteTextures(1, &texture);
}

void LabelAtlas::clear() {
    // Pointers from slotFor() die here, while the texture stays allocated and later uploads
    // overwrite it.
    slots.clear();
    shelfX = shelfY = shelfHeight = 0;
    cleared = true;
}

const AtlasSlot* LabelAtlas::slotFor(const std::string& utf8) {
    auto found = slots.find(utf8);
    if (found != slots.end()) return &found->second;
    const TextBitmap bitmap = renderTextBitmap(utf8, style);
    if (bitmap.width <= 0 || bitmap.height <= 0) return nullptr;
    const LineMetrics metrics = lineMetrics(style);
    const int width = std::min(bitmap.width + 2 * padding, kSide);
    // Height comes from the font, not the bitmap, so baselines line up across names; capping both
    // sides cuts off an overlong name.
    const int height = std::min(metrics.ascent + metrics.descent + 2 * padding, kSide);
    const int baselineRow = padding + metrics.ascent;  // from the slot's top

    if (texture == 0) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        const std::vector<unsigned char> empty(std::size_t(kSide) * kSide * 2, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, kSide, kSide, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                     empty.data());
    }
    if (shelfX + width > kSide) {  // the next row
        shelfX = 0;
        shelfY += shelfHeight + kSpacing;
        shelfHeight = 0;
    }
    // Must precede reading the shelf position below, since clearing moves it to 0, 0.
    if (shelfY + height > kSide) clear();

    AtlasSlot slot;
    slot.x = shelfX;
    slot.y = shelfY;
    slot.width = width;
    slot.height = height;
    slot.penX = padding + bitmap.penX;
    // Rows bottom first, as GL's t runs up; the glyphs' baseline on the slot's.
    std::vector<unsigned char> rows(std::size_t(width) * height * 2);
    for (int row = 0; row < height; ++row) {      // from the top
        // With padding 3, ascent 16 and a bitmap baseline of 12, glyph row 0 lands on slot row 7
        // and both baselines on row 19.
        const int glyphRow = row - (baselineRow - bitmap.baseline);
        for (int column = 0; column < width; ++column) {
            const int glyphColumn = column - padding;
            float coverage = 0;
            if (glyphRow >= 0 && glyphRow < bitmap.height && glyphColumn >= 0 && glyphColumn < bitmap.width)
                coverage = bitmap.coverage[std::size_t(glyphRow) * bitmap.width + glyphColumn] / 255.0f;
            const float alpha = kBackingAlpha + (1 - kBackingAlpha) * coverage;
            // Luminance times alpha is the backing still visible, (1 - coverage) * 0.75. Alpha
            // never falls below 0.75, so the division is defined.
            const float luminance = (1 - coverage) * kBackingAlpha / alpha;
            unsigned char* texel = &rows[(std::size_t(height - 1 - row) * width + column) * 2];
            texel[0] = static_cast<unsigned char>(luminance * 255 + 0.5f);
            texel[1] = static_cast<unsigned char>(alpha * 255 + 0.5f);
        }
    }
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Rows are tightly packed: 51 texels take 102 bytes, which the default alignment of 4 would
    // read as 104.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, slot.x, slot.y, width, height, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                    rows.data());
    glPopClientAttrib();

    shelfX += width + kSpacing;
    shelfHeight = std::max(shelfHeight, height);
    // Later insertions leave this pointer valid, as the map never moves its elements.
    return &slots.emplace(utf8, slot).first->second;
}
