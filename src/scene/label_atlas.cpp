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
    slots.clear();
    shelfX = shelfY = shelfHeight = 0;
    cleared = true;
}

const AtlasSlot* LabelAtlas::slotFor(const std::string& utf8) {
    auto found = slots.find(utf8);
    if (found != slots.end()) return &found->second;
    const TextBitmap bitmap = renderTextBitmap(utf8, style);
    if (bitmap.width <= 0 || bitmap.height <= 0) return nullptr;
    const int width = std::min(bitmap.width, kSide), height = std::min(bitmap.height, kSide);

    if (texture == 0) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        const std::vector<unsigned char> empty(std::size_t(kSide) * kSide, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, kSide, kSide, 0, GL_ALPHA, GL_UNSIGNED_BYTE, empty.data());
    }
    if (shelfX + width > kSide) {  // the next row
        shelfX = 0;
        shelfY += shelfHeight + kSpacing;
        shelfHeight = 0;
    }
    if (shelfY + height > kSide) clear();

    AtlasSlot slot;
    slot.x = shelfX;
    slot.y = shelfY;
    slot.width = width;
    slot.height = height;
    slot.baseline = bitmap.baseline;
    slot.penX = bitmap.penX;
    // Rows bottom first, as GL's t runs up.
    std::vector<unsigned char> rows(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        std::copy_n(&bitmap.coverage[std::size_t(bitmap.height - 1 - y) * bitmap.width], width,
                    &rows[std::size_t(y) * width]);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, slot.x, slot.y, width, height, GL_ALPHA, GL_UNSIGNED_BYTE, rows.data());
    glPopClientAttrib();

    shelfX += width + kSpacing;
    shelfHeight = std::max(shelfHeight, height);
    return &slots.emplace(utf8, slot).first->second;
}
