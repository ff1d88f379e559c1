// The desktop's shared thumbnail cache, as file managers and image viewers
// keep it: $XDG_CACHE_HOME/thumbnails (~/.cache/thumbnails when that is unset
// or not absolute), a folder per size, each thumbnail a PNG named by the MD5
// of its file's URI and carrying that URI and the file's modification time.
// A valid thumbnail stands in for decoding the file; the ones the program
// makes are written for everyone. No GL: it may run on any thread.
#pragma once

#include <string>
#include <vector>

#include "assets/texture_cache.h"

// The standard's two sizes, in pixels on the longer side.
enum class ThumbnailSize { Large = 256, XLarge = 512 };

struct Thumbnail {
    bool found = false;  // a valid thumbnail of the file as it is now
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;       // rows of width x 3 bytes, top row first
    int imageWidth = 0, imageHeight = 0;  // the image's own sides, as the thumbnail says (else its own)
};

// The cache's root folder, read from the environment at each call.
std::string thumbnailRoot();
// file:// and the path, every byte outside the URI's unreserved set and '/' escaped.
std::string thumbnailUri(const std::string& absolutePath);
// The MD5 of the URI in lower-case hex, and ".png".
std::string thumbnailFileName(const std::string& uri);
// Where the file's thumbnail of this size lives (or would).
std::string thumbnailPath(const std::string& absolutePath, ThumbnailSize size);
// Where the program records that it could not make one.
std::string thumbnailFailurePath(const std::string& absolutePath);
// Files inside the cache are never thumbnailed, nor looked up.
bool insideThumbnailRoot(const std::string& absolutePath);

// The file's thumbnail of this size, when its URI and modification time match
// the file as stamped; a missing, damaged, stale or foreign one is not found.
Thumbnail readThumbnail(const FileStamp& stamp, ThumbnailSize size);

// Writes the file's thumbnail: the image as shown, at most `size` on its
// longer side, as a PNG with the file's URI, modification time, size and the
// image's own sides, to a temporary name in its folder then renamed over any
// old one. Folders are made 0700, the file 0600. False when it could not be
// written (nothing is left behind) or the file lies inside the cache.
bool writeThumbnail(const FileStamp& stamp, ThumbnailSize size, const Thumbnail& image);
// Records, the same way, that the file could not be thumbnailed as it is now.
bool writeThumbnailFailure(const FileStamp& stamp);
