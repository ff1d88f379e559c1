// Where a file's overview comes from: a valid thumbnail in the desktop's
// shared cache (thumbnail_cache.h) when there is one, else the file decoded,
// whose overview is then written there for every program. No GL: the
// registry uses it on the GL thread, the full-texture loader on its worker.
#pragma once

#include <string>

#include "assets/texture_cache.h"
#include "assets/texture_loader.h"

enum class OverviewFrom { Decode, XLargeThumbnail, LargeThumbnail };

struct Overview {
    bool decoded = false;  // false: the file could not be read, and the loader said so
    OverviewFrom from = OverviewFrom::Decode;
    ImageSize image;    // the image's own sides, as shown
    MipmapChain chain;  // at the sides a decode at sideLimit gives, even from a smaller thumbnail
    bool thumbnailDue = false;  // decoded, and worth a thumbnail the caller has written (writeOverviewThumbnail)
};

// What a thumbnail is made from: the overview's top level, for the file as stamped.
struct PendingThumbnail {
    FileStamp stamp;
    ImageSize image;
    MipmapLevel top;
};
PendingThumbnail pendingThumbnailOf(const FileStamp& stamp, const Overview& overview);
// Scales it to the thumbnail's sides and writes it; false when it could not be.
bool writeOverviewThumbnail(const PendingThumbnail& pending);

// The overview of one file, the one way every caller makes it: a valid
// thumbnail when there is one, else the file decoded. Thumbnails stand only
// for images larger than the overview: a smaller one decodes as quickly as
// its thumbnail reads, and pages and cards are drawn by this program.
// useLarge: a 256 thumbnail will do (upscaled), where the caller decodes the
// overview later. thumbnails false: the cache is neither read nor written (a
// file that is nobody's to share). A failure is recorded in the cache at
// once; a thumbnail due is left to the caller, so that the GL thread can hand
// the writing to a worker. failureReport: as decodeTextureChain keeps it.
// Safe on any thread: the decoders, the cache's reads and writes and GLib's
// URI and checksum calls keep no state between calls.
Overview makeOverview(const FileStamp& stamp, const char* path, int sideLimit, bool useLarge, bool thumbnails,
                      std::string* failureReport = nullptr);
