#include "assets/texture_registry.h"

#include <string>

#include "assets/texture_loader.h"

GLuint TextureRegistry::acquire(const char* path) {
    FileStamp stamp;
    bool shareable = stamp.read(path);
    if (shareable) {
        auto current = currentByPath.find(stamp.path);
        if (current != currentByPath.end()) {
            SharedTexture& shared = byName[current->second];
            if (shared.stamp.sameFileAs(stamp)) {
                ++shared.users;
                return shared.name;
            }
            // Changed on disk: its documents keep it, new ones get the file as it is now.
            shared.current = false;
            currentByPath.erase(current);
        }
    }
    SharedTexture made;
    made.stamp = stamp;
    made.users = 1;
    const MipmapChain* kept = shareable ? theTextureCache().find(stamp) : nullptr;
    if (kept) {
        made.name = kept->upload();
        made.imageWidth = kept->imageWidth;
        made.imageHeight = kept->imageHeight;
        theTextureCache().forget(stamp.path);  // the texture holds it now
    } else {
        ImageSize size;
        made.name = decodeTextureFile(path, &size, kDocumentTextureSideLimit, JpegDecoding::Reduced);
        ++decodes;
        made.imageWidth = size.width;
        made.imageHeight = size.height;
    }
    // Failures are never shared, so each one is decoded, and reported, again;
    // a file that cannot be examined (not a regular file) is nobody's to share.
    if (made.name == kTextureLoadFailed || !shareable) return made.name;
    currentByPath[stamp.path] = made.name;
    byName[made.name] = made;
    return made.name;
}

void TextureRegistry::release(GLuint name) {
    auto found = byName.find(name);
    if (found == byName.end()) {
        glDeleteTextures(1, &name);
        return;
    }
    SharedTexture& shared = found->second;
    if (--shared.users > 0) return;
    // A budget of nothing keeps nothing, and reads nothing back.
    if (shared.current && theTextureCache().byteBudget > 0) {
        MipmapChain chain = MipmapChain::readFrom(name, 3, GL_RGB);
        chain.imageWidth = shared.imageWidth;
        chain.imageHeight = shared.imageHeight;
        theTextureCache().keep(shared.stamp, std::move(chain));
    }
    if (shared.current) currentByPath.erase(shared.stamp.path);
    glDeleteTextures(1, &name);
    byName.erase(found);
}

const SharedTexture* TextureRegistry::find(GLuint name) const {
    auto found = byName.find(name);
    return found == byName.end() ? nullptr : &found->second;
}

TextureRegistry& theTextureRegistry() {
    static TextureRegistry registry;
    return registry;
}

GLuint acquireSharedTexture(const char* path) { return theTextureRegistry().acquire(path); }

void releaseSharedTexture(GLuint name) { theTextureRegistry().release(name); }
