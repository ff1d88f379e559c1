// TextureRegistry: one texture per image file, shared by every document that
// shows it, counted, and deleted with the last document that uses it. A file
// that changed on disk (another stamp) gets a texture of its own; documents
// made before the change keep the old one until they go.
//
// Levels of detail: a large image is first decoded as an overview, at most
// kOverviewSideLimit on its longer side (or read from the desktop's shared
// thumbnails), and its smaller levels from kFarSideLimit down are kept as a
// texture of their own, the far level, which is all a document far off
// shows and all that every such image always holds. Frames tell the registry
// how large each image's documents stand on screen: the images shown larger
// get their overview back, and those shown large their full-size texture,
// each decoded off the GL thread within a byte budget. An overview goes as
// soon as its documents stand small again; a full texture when others need
// the room (least recently needed first).
#pragma once

#include <GL/gl.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "assets/detail_loader.h"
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
constexpr float kDetailFromPixels = 0.6f * kOverviewSideLimit;
constexpr float kDetailDownToPixels = 0.4f * kOverviewSideLimit;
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
    // What its documents hold and the registry knows it by: the far level
    // when it has one, else the overview. The three textures:
    GLuint name = 0;
    GLuint far = 0;          // the far level, for an image larger than its overview; always held
    GLuint overview = 0;     // the overview, or the whole image when that is no larger; 0 while not held
    int overviewWidth = 0, overviewHeight = 0;  // its level 0
    bool overviewFailed = false;  // could not be read again: its documents keep the far level
    int imageWidth = 0;      // the image's own size, before any rescaling
    int imageHeight = 0;
    int pageCount = 1;       // pages of the document (a PDF), its stamp telling which one this is
    unsigned users = 0;
    bool current = true;     // what the next load of its path gets, unless the file changed
    unsigned long serial = 0;  // tells a finished decode whose texture it is for
    // The full-size texture: its sides (0 when the overview is all there is),
    // its name once loaded, and whether it failed to load.
    int detailWidth = 0, detailHeight = 0;
    GLuint detail = 0;
    bool detailFailed = false;
    float shownPixels = 0;        // the longest side on screen of its documents in the last frame
    unsigned long lastNeeded = 0;  // the last frame that needed the full texture

    bool hasDetailLevel() const { return detailWidth > 0 && !detailFailed; }
    std::size_t detailBytes() const;
    std::size_t overviewBytes() const;
    GLuint drawn() const { return detail != 0 ? detail : overview != 0 ? overview : far; }
};

struct TextureRegistry {
    std::unordered_map<GLuint, SharedTexture> byName;
    std::unordered_map<std::string, GLuint> currentByPath;  // absolute path to the newest texture of that file
    unsigned long decodes = 0;  // files decoded for the registry
    unsigned long serials = 0;
    // Full-size textures held at once: about 45 photographs at 2048 x 1024.
    std::size_t detailByteBudget = std::size_t(512) << 20;
    std::size_t detailBytesHeld = 0;
    unsigned long frames = 0;       // frames planned
    unsigned long detailLoads = 0;  // full-size textures uploaded
    unsigned long detailDrops = 0;  // and deleted again
    // Overviews held at once beside the far levels: about 230 photographs.
    std::size_t overviewByteBudget = std::size_t(160) << 20;
    std::size_t overviewBytesHeld = 0;
    unsigned long thumbnailReads = 0;   // overviews read from the shared thumbnails instead of decoded
    unsigned long overviewLoads = 0;    // overviews uploaded again after their documents came near
    unsigned long overviewDrops = 0;    // and deleted again when they stood small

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

    // What to bind for a document of this texture: its full-size texture
    // when loaded. Any other name is itself.
    GLuint drawnName(GLuint name) const;
    // The texture's record when it has a level to load (a full-size texture
    // or its overview), for a frame to note how large its documents show.
    SharedTexture* withDetailLevel(GLuint name);
    // After a frame: which images need their overview or full texture, most
    // needed first, within the budgets, and which overviews go; the rest of
    // the frame's notes are cleared.
    void planDetail();
    // Uploads what the worker has finished; true when a texture changed, so
    // the next frame looks different.
    bool uploadFinishedDetail();
    // A planned full-size texture still to come.
    bool detailPending();

    bool loaderStarted = false;  // the worker exists only once a full texture was wanted

  private:
    void writeThumbnailBeside(PendingThumbnail&& pending);
    void holdLevels(SharedTexture& made, const MipmapChain& chain, bool holdOverview);
    void planOverviews(std::vector<DetailJob>& jobs);
    bool uploadOverview(SharedTexture& shared, const DetailResult& result);
    void dropOverview(SharedTexture& shared);
    GLuint acquireStamped(const char* path, const FileStamp& stamp, bool shareable, DecodedOverview* prepared);
    void dropDetail(SharedTexture& shared);
    SharedTexture* leastRecentlyNeededDetail();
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
