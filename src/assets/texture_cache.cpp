/*
 * Keeps texture mipmap levels in ordinary memory, so that an unchanged file's texture can be made
 * again without decoding the file. A stamp taken from the file's status supplies both the key an
 * entry is stored under and the details that show whether it is still current. Levels are copied
 * out of a GL texture, kept under that stamp, and later uploaded from the found entry into a new
 * texture. Entries share one byte budget, and the least recently used go first. Copying and
 * uploading need a current GL context.
 */
#include "assets/texture_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "assets/texture_loader.h"

namespace {

// Relative paths name different files in different working directories.
std::string absolutePath(const char* path) {
    if (path[0] == '/') return path;
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here)) return std::string();
    return std::string(here) + "/" + path;
}

// The driver's and GLU's pixel-store state must not shape what is kept:
// rows packed without gaps, read or written from the first pixel.
void storeTightly(GLenum alignment, GLenum rowLength, GLenum skipRows, GLenum skipPixels) {
    glPixelStorei(alignment, 1);
    glPixelStorei(rowLength, 0);
    glPixelStorei(skipRows, 0);
    glPixelStorei(skipPixels, 0);
}

void packTightly() { storeTightly(GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS); }

void unpackTightly() {
    storeTightly(GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS);
}

}  // namespace

bool FileStamp::read(const char* filePath) {
    struct stat status;
    if (stat(filePath, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    // The page is not touched here: it stays as the caller set it, and counts in both the key and
    // the comparison.
    path = absolutePath(filePath);
    device = status.st_dev;
    inode = status.st_ino;
    size = static_cast<unsigned long long>(status.st_size);
    modifiedSeconds = status.st_mtim.tv_sec;
    modifiedNanoseconds = status.st_mtim.tv_nsec;
    changedSeconds = status.st_ctim.tv_sec;
    changedNanoseconds = status.st_ctim.tv_nsec;
    return !path.empty();
}

// The change time catches a rewrite whose modification time was set back afterwards.
bool FileStamp::sameFileAs(const FileStamp& other) const {
    return path == other.path && device == other.device && inode == other.inode && size == other.size &&
           modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds &&
           changedSeconds == other.changedSeconds && changedNanoseconds == other.changedNanoseconds &&
           page == other.page;
}

// Page 2 of /a/b.pdf gives "/a/b.pdf", a newline and "2", so pages of one document are separate
// entries.
std::string FileStamp::key() const { return page == 0 ? path : path + "\n" + std::to_string(page); }

std::size_t MipmapChain::bytes() const {
    std::size_t total = 0;
    for (const MipmapLevel& level : levels) total += level.texels.size();
    return total;
}

// The format must have as many channels as components says, since that number sizes each buffer GL
// writes into.
MipmapChain MipmapChain::readFrom(GLuint texture, GLint components, GLenum format) {
    MipmapChain chain;
    chain.components = components;
    chain.format = format;
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // With GL's default alignment of 4, the 6-byte rows of a 2 x 2 RGB level would be padded to 8
    // and overrun its 12 bytes.
    packTightly();
    glBindTexture(GL_TEXTURE_2D, texture);
    for (int level = 0;; ++level) {
        MipmapLevel kept;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &kept.width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &kept.height);
        // A level that was never defined reports zero sides, which ends an incomplete chain; a
        // full one such as 4x2, 2x1, 1x1 ends at its 1x1 level.
        if (kept.width <= 0 || kept.height <= 0) break;
        kept.texels.resize(static_cast<std::size_t>(kept.width) * kept.height * components);
        glGetTexImage(GL_TEXTURE_2D, level, format, GL_UNSIGNED_BYTE, kept.texels.data());
        bool last = kept.width == 1 && kept.height == 1;
        chain.levels.push_back(std::move(kept));
        if (last) break;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopClientAttrib();
    return chain;
}

GLuint MipmapChain::upload() const {
    GLuint name = bindNewLoaderTexture();
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    unpackTightly();
    for (std::size_t level = 0; level < levels.size(); ++level) {
        const MipmapLevel& l = levels[level];
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), components, l.width, l.height, 0, format,
                     GL_UNSIGNED_BYTE, l.texels.data());
    }
    glPopClientAttrib();
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

// The pointer leads into the cache's own entry, so use it before a later keep, forget or clear can
// remove that entry.
const MipmapChain* TextureCache::find(const FileStamp& stamp) {
    auto found = entries.find(stamp.key());
    if (found == entries.end()) return nullptr;
    if (!found->second.stamp.sameFileAs(stamp)) {
        forget(stamp.key());
        return nullptr;
    }
    found->second.lastUse = ++uses;
    return &found->second.chain;
}

void TextureCache::keep(const FileStamp& stamp, MipmapChain chain) {
    // The old entry goes first, so its bytes are not counted twice and it is gone even when the
    // new chain is refused.
    forget(stamp.key());
    if (chain.levels.empty() || chain.bytes() > byteBudget) return;
    bytes += chain.bytes();
    entries[stamp.key()] = Entry{stamp, std::move(chain), ++uses};
    // The new entry has the highest use number and fits the budget alone, so eviction never
    // reaches it.
    evictBeyondBudget();
}

void TextureCache::forget(const std::string& key) {
    auto found = entries.find(key);
    if (found == entries.end()) return;
    // Subtracted while the chain still exists; the key may belong to the entry itself, so it must
    // not be used after the erase.
    bytes -= found->second.chain.bytes();
    entries.erase(found);
}

void TextureCache::clear() {
    entries.clear();
    bytes = 0;
}

void TextureCache::evictBeyondBudget() {
    while (bytes > byteBudget && !entries.empty()) {
        auto oldest = entries.begin();
        for (auto at = entries.begin(); at != entries.end(); ++at)
            if (at->second.lastUse < oldest->second.lastUse) oldest = at;
        forget(oldest->first);
    }
}

namespace {

// Made on first use, freed by the program's end.
TextureCache* processCache = nullptr;

}  // namespace

TextureCache& theTextureCache() {
    if (!processCache) processCache = new TextureCache();
    return *processCache;
}

// References handed out earlier end here; a later request makes a new, empty cache.
void endTextureCache() {
    delete processCache;
    processCache = nullptr;
}
