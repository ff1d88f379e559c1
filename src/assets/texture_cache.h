// TextureCache: decoded images kept as the mipmap chains the loader built
// from them, one per file whose last shared texture went (texture_registry.h),
// so that a file shown again is not decoded again. An entry stands for the
// file as it was: path, device, inode, size, modification and inode change
// times; a file that differs in any of them is read afresh.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

// The identity of a file's contents as far as the file system tells it.
struct FileStamp {
    std::string path;  // absolute
    unsigned long long device = 0, inode = 0, size = 0;
    long long modifiedSeconds = 0, modifiedNanoseconds = 0;
    // The inode's change time: a file rewritten in place with its
    // modification time put back (cp -p, touch -r) still shows a new one.
    long long changedSeconds = 0, changedNanoseconds = 0;
    // Which page of a document of pages (a PDF) the texture shows, from 0.
    int page = 0;

    // False for anything but a regular file that can be examined.
    bool read(const char* filePath);
    bool sameFileAs(const FileStamp& other) const;
    // The path, and the page where it is not the first: what textures of
    // the file and kept chains are found by.
    std::string key() const;
};

struct MipmapLevel {
    int width = 0, height = 0;
    std::vector<unsigned char> texels;  // rows of width x components bytes, packed
};

struct MipmapChain {
    GLint components = 3;
    GLenum format = GL_RGB;
    std::vector<MipmapLevel> levels;  // level 0 first, down to 1x1
    int imageWidth = 0, imageHeight = 0;  // the decoded image's own size
    int pageCount = 1;                    // of the document it is a page of

    std::size_t bytes() const;
    // Every level of a texture as it is stored, read back from the driver.
    static MipmapChain readFrom(GLuint texture, GLint components, GLenum format);
    // A new texture holding these levels, texture 0 bound afterwards.
    GLuint upload() const;
};

struct TextureCache {
    struct Entry {
        FileStamp stamp;
        MipmapChain chain;
        unsigned long lastUse = 0;
    };
    std::unordered_map<std::string, Entry> entries;  // by FileStamp::key()
    std::size_t byteBudget = 256u << 20;  // beyond it the least recently used go
    std::size_t bytes = 0;
    unsigned long uses = 0;

    // The chain kept for the file as it is now; a stale entry is dropped.
    const MipmapChain* find(const FileStamp& stamp);
    void keep(const FileStamp& stamp, MipmapChain chain);
    void forget(const std::string& key);
    void clear();

  private:
    void evictBeyondBudget();
};

// The one cache of the process, used by the texture registry: made at its
// first use, freed by the program's end.
TextureCache& theTextureCache();
void endTextureCache();
