// TextureRegistry: one texture per image file, shared by every document that
// shows it, counted, and deleted with the last document that uses it. A file
// that changed on disk (another stamp) gets a texture of its own; documents
// made before the change keep the old one until they go.
//
// Levels: a large image is first decoded as an overview, at most
// kOverviewSideLimit on its longer side (or read from the desktop's shared
// thumbnails), and its smaller levels from kFarSideLimit down are kept as a
// texture of their own, the far level, which is all a document far off
// shows and all that every such image always holds. Frames tell the registry
// how large each image's documents stand on screen: the images shown larger
// get their overview back, and those shown large their full texture,
// each decoded off the GL thread within a byte budget. An overview goes as
// soon as its documents stand small again; a full texture when others need
// the room (least recently needed first).
#pragma once

#include <GL/gl.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "assets/full_texture_loader.h"
#include "assets/texture_cache.h"

struct DecodedOverview;

// Every document texture fits this first: 512 x 256 with its mipmaps is
// 0.7 MB where the driver keeps 4 bytes a texel, so a thousand photographs
// hold 0.7 GB, not 11 GB. The generated world's images are no larger, so
// its documents have nothing more to show.
constexpr int kOverviewSideLimit = 512;
// A document whose longer side spans this many screen pixels shows its full
// texture; one that has it keeps it down to the lower figure, so a document
// at the threshold does not switch at every step.
constexpr float kFullTextureFromPixels = 0.6f * kOverviewSideLimit;
constexpr float kFullTextureDownToPixels = 0.4f * kOverviewSideLimit;
// The far level's longer side. Drawn only where GL would have taken that
// level of the overview's chain anyway (a document up to about 181 pixels
// long samples its overview's level 2 or smaller), so the far level draws
// the same pixels; the overview is back from the higher figure, and kept down
// to the lower one.
constexpr int kFarSideLimit = kOverviewSideLimit / 4;
constexpr float kOverviewFromPixels = 0.3f * kOverviewSideLimit;
constexpr float kOverviewDownToPixels = 0.2f * kOverviewSideLimit;

struct SharedTexture {
    FileStamp stamp;         // the file as it was when decoded
    // Its GL names. The one its documents hold, and the registry knows it
    // by, is the far level's when it has one, else the overview's.
    GLuint sharedName = 0;
    GLuint farName = 0;          // the far level, for an image larger than its overview; always held
    GLuint overviewName = 0;     // the overview, or the whole image when that is no larger; 0 while not held
    GLuint fullTextureName = 0;  // the full texture once loaded, else 0
    int overviewWidth = 0, overviewHeight = 0;  // its level 0
    bool overviewFailed = false;  // could not be read again: its documents keep the far level
    int imageWidth = 0;      // the image's own size, before any rescaling
    int imageHeight = 0;
    int pageCount = 1;       // pages of the document (a PDF), its stamp telling which one this is
    unsigned users = 0;
    bool current = true;     // what the next load of its path gets, unless the file changed
    unsigned long serial = 0;  // tells a finished decode whose texture it is for
    // The full texture's sides (0 when the overview is all there is) and
    // whether it failed to load.
    int fullTextureWidth = 0, fullTextureHeight = 0;
    bool fullTextureFailed = false;
    float shownPixels = 0;        // the longest side on screen of its documents in the last frame
    unsigned long lastNeeded = 0;  // the last frame that needed the full texture

    // Whether it could have one, loaded or not.
    bool canHaveFullTexture() const { return fullTextureWidth > 0 && !fullTextureFailed; }
    std::size_t fullTextureBytes() const;
    std::size_t overviewBytes() const;
    GLuint drawn() const { return fullTextureName != 0 ? fullTextureName : overviewName != 0 ? overviewName : farName; }
};

// What the registry has done and holds, for the frame loop, the tests and
// the benchmarks.
struct TextureCounts {
    unsigned long decodes = 0;          // files decoded for the registry
    unsigned long thumbnailReads = 0;   // overviews read from the shared thumbnails instead of decoded
    unsigned long frames = 0;           // frames planned
    unsigned long fullTextureLoads = 0;  // full textures uploaded
    unsigned long fullTextureDrops = 0;  // and deleted again
    unsigned long overviewLoads = 0;    // overviews uploaded again after their documents came near
    unsigned long overviewDrops = 0;    // and deleted again when they stood small
    std::size_t fullTextureBytesHeld = 0;
    std::size_t overviewBytesHeld = 0;  // beside the far levels
};

struct TextureRegistry {
    // A share of the file's texture: the one already made from the file as
    // it is now, or a new one (from the chain kept since the file's last
    // texture went, or decoded). A failure is the loader's failure value,
    // reported as the loader reports it, and never shared.
    GLuint acquire(const char* path, int page = 0);
    // The same with the file's first page decoded already (off the GL
    // thread, its stamp read before): used unless a share or a kept chain
    // of the file as stamped is there; its failure report is written here.
    GLuint acquireDecoded(const char* path, DecodedOverview prepared);
    // Gives one share back. The last share deletes the texture and keeps its
    // chain, so the file is not decoded again if it comes back. A name the
    // registry never handed out is deleted at once: it had one owner.
    void release(GLuint name);
    const SharedTexture* find(GLuint name) const;
    std::size_t textureCount() const { return byName.size(); }
    const TextureCounts& counts() const { return counted; }

    // What to bind for a document of this texture: its full texture when
    // loaded. Any other name is itself.
    GLuint drawnName(GLuint name) const;
    // Whether the texture has a level to load (its full texture or its
    // overview), so that a frame measures how large its documents show.
    bool measuresShownSize(GLuint name) const;
    // A frame notes how large a document of this texture stands on screen
    // (its longer side, in pixels); the largest of the frame counts.
    void noteShownSize(GLuint name, float pixels);
    // The frame's notes dropped without a plan.
    void forgetShownSizes();
    // After a frame: which images need their overview or full texture, most
    // needed first, within the budgets, and which overviews go; the rest of
    // the frame's notes are cleared.
    void planLevels();
    // Uploads what the worker has finished; true when a texture changed, so
    // the next frame looks different.
    bool uploadFinishedLevels();
    // A planned overview or full texture still to come.
    bool levelsPending();

    std::size_t fullTextureByteBudget() const { return fullTextureBudget; }
    void setFullTextureByteBudget(std::size_t bytes) { fullTextureBudget = bytes; }
    std::size_t heldFullTextureCount() const;
    // Overviews held beside a far level.
    std::size_t heldOverviewCount() const;

  private:
    std::unordered_map<GLuint, SharedTexture> byName;
    std::unordered_map<std::string, GLuint> currentByPath;  // absolute path to the newest texture of that file
    unsigned long serials = 0;
    TextureCounts counted;
    // Full textures held at once: about 45 photographs at 2048 x 1024.
    std::size_t fullTextureBudget = std::size_t(512) << 20;
    // Overviews held at once beside the far levels: about 230 photographs.
    std::size_t overviewByteBudget = std::size_t(160) << 20;
    bool loaderStarted = false;  // the worker exists only once a full texture was wanted

    void writeThumbnailBeside(PendingThumbnail&& pending);
    void holdLevels(SharedTexture& made, const MipmapChain& chain, bool holdOverview);
    void planOverviews(std::vector<LevelJob>& jobs);
    bool uploadOverview(SharedTexture& shared, const LevelResult& result);
    void dropOverview(SharedTexture& shared);
    GLuint acquireStamped(const char* path, const FileStamp& stamp, bool shareable, DecodedOverview* prepared);
    void dropFullTexture(SharedTexture& shared);
    SharedTexture* leastRecentlyNeededFullTexture();
    SharedTexture* bySerial(unsigned long serial);
};

// The one registry of the process: documents' textures. Made at its first
// use; ended by the program's end, which frees its records (the GL names go
// with the context).
TextureRegistry& theTextureRegistry();
void endTextureRegistry();

// A document's image: a share of the file's texture (of that page of a PDF).
GLuint acquireSharedTexture(const char* path);
GLuint acquireSharedPage(const char* path, int page);
void releaseSharedTexture(GLuint name);
