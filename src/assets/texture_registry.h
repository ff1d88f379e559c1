// TextureRegistry: one texture per image file, shared by every document that
// shows it, counted, and deleted with the last document that uses it. A file
// that changed on disk (another stamp) gets a texture of its own; documents
// made before the change keep the old one until they go.
#pragma once

#include <GL/gl.h>

#include <string>
#include <unordered_map>

#include "assets/texture_cache.h"

struct SharedTexture {
    FileStamp stamp;         // the file as it was when decoded
    GLuint name = 0;
    int imageWidth = 0;      // the image's own size, before any rescaling
    int imageHeight = 0;
    unsigned users = 0;
    bool current = true;     // what the next load of its path gets, unless the file changed
};

struct TextureRegistry {
    std::unordered_map<GLuint, SharedTexture> byName;
    std::unordered_map<std::string, GLuint> currentByPath;  // absolute path to the newest texture of that file
    unsigned long decodes = 0;  // files decoded for the registry

    // A share of the file's texture: the one already made from the file as
    // it is now, or a new one (from the chain kept since the file's last
    // texture went, or decoded). A failure is the loader's failure value,
    // reported as the loader reports it, and never shared.
    GLuint acquire(const char* path);
    // Gives one share back. The last share deletes the texture and keeps its
    // chain, so the file is not decoded again if it comes back. A name the
    // registry never handed out is deleted at once: it had one owner.
    void release(GLuint name);
    const SharedTexture* find(GLuint name) const;
    std::size_t textureCount() const { return byName.size(); }
};

// The one registry of the process: documents' textures.
TextureRegistry& theTextureRegistry();

// A document's image: a share of the file's texture.
GLuint acquireSharedTexture(const char* path);
void releaseSharedTexture(GLuint name);
