/*
 * Gives a file its reduced, mipmapped image from the cheapest source that will do: a cached
 * thumbnail, or else a decode of the file. A thumbnail is rescaled to the sides a decode would
 * have produced, so the chain has the same dimensions whichever way it came. After a decode, a
 * failure is recorded in the cache at once, while a success worth caching is only flagged. The
 * caller then takes a PendingThumbnail from the overview and passes it to writeOverviewThumbnail,
 * which needs nothing else and can run later.
 */
#include "assets/overview_source.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "assets/file_decode.h"
#include "assets/image_decode.h"
#include "assets/mipmap_build.h"
#include "assets/thumbnail_cache.h"

namespace {

// An image exactly at the limit does not count as larger: with 512, 512x300 is false and 513x300
// true.
bool largerThanOverview(int width, int height, int sideLimit) { return std::max(width, height) > sideLimit; }

// The thumbnail at the sides of the texture a decode would have made.
Overview fromThumbnail(const Thumbnail& thumbnail, int sideLimit, OverviewFrom from) {
    Overview overview;
    const TextureSides sides = textureSides(thumbnail.imageWidth, thumbnail.imageHeight, sideLimit);
    std::vector<unsigned char> scaled =
        sides.width == thumbnail.width && sides.height == thumbnail.height
            ? thumbnail.rgb
            : boxScaleRgb(thumbnail.rgb.data(), thumbnail.width, thumbnail.height, sides.width, sides.height);
    overview.decoded = true;
    overview.from = from;
    overview.image = ImageSize{thumbnail.imageWidth, thumbnail.imageHeight, 1};
    overview.chain = buildMipmapChain(std::move(scaled), sides.width, sides.height);
    // buildMipmapChain leaves these two to its caller. They hold the sides of the original image,
    // not those of the thumbnail or of level 0.
    overview.chain.imageWidth = thumbnail.imageWidth;
    overview.chain.imageHeight = thumbnail.imageHeight;
    return overview;
}

Thumbnail usableThumbnail(const FileStamp& stamp, ThumbnailSize size, int sideLimit) {
    Thumbnail thumbnail = readThumbnail(stamp, size);
    // A thumbnail of an image that fits the limit is dropped, so that the file itself is decoded.
    if (thumbnail.found && !largerThanOverview(thumbnail.imageWidth, thumbnail.imageHeight, sideLimit))
        thumbnail = Thumbnail();
    return thumbnail;
}

// The overview of the decode made, and whether its thumbnail is due.
Overview overviewOfDecode(const FileStamp& stamp, DecodedTexture decoded, int sideLimit, bool thumbnails) {
    Overview overview;
    overview.decoded = decoded.decoded;
    overview.image = decoded.image;
    overview.chain = std::move(decoded.chain);
    if (!thumbnails) return overview;
    if (!overview.decoded) {
        writeThumbnailFailure(stamp);
    } else {
        // The last condition protects pendingThumbnailOf, whose at(0) throws on a chain without
        // levels.
        overview.thumbnailDue = largerThanOverview(overview.image.width, overview.image.height, int(ThumbnailSize::XLarge)) &&
                                sideLimit >= int(ThumbnailSize::XLarge) && !overview.chain.levels.empty();
    }
    return overview;
}

}  // namespace

PendingThumbnail pendingThumbnailOf(const FileStamp& stamp, const Overview& overview) {
    // The top level is copied, so the overview may be changed or released before the thumbnail is
    // written.
    return PendingThumbnail{stamp, overview.image, overview.chain.levels.at(0)};
}

// The image as shown, at the standard's sides for it: its proportions, the
// longer side 512, made from the overview's top level.
bool writeOverviewThumbnail(const PendingThumbnail& pending) {
    // Proportions come from the image, since the top level may have been stretched to powers of
    // two. For 4000x3000 the factor is 0.128, giving 512x384; for 10000x5 the height rounds to 0
    // and is raised to 1.
    const double factor = double(int(ThumbnailSize::XLarge)) / std::max(pending.image.width, pending.image.height);
    Thumbnail thumbnail;
    thumbnail.width = std::max(1, int(std::lround(pending.image.width * factor)));
    thumbnail.height = std::max(1, int(std::lround(pending.image.height * factor)));
    thumbnail.rgb = boxScaleRgb(pending.top.texels.data(), pending.top.width, pending.top.height, thumbnail.width,
                                thumbnail.height);
    thumbnail.imageWidth = pending.image.width;
    thumbnail.imageHeight = pending.image.height;
    return writeThumbnail(pending.stamp, ThumbnailSize::XLarge, thumbnail);
}

Overview makeOverview(const FileStamp& stamp, const char* path, int sideLimit, bool useLarge, bool thumbnails,
                      std::string* failureReport) {
    // A thumbnail is of a file's first page and tells no page count: a
    // document of pages is drawn from its file.
    thumbnails = thumbnails && stamp.page == 0 && fileKindOf(path) != FileKind::Pdf;
    // When thumbnails was cleared above, overviewOfDecode gets the same value, so the cache is
    // neither searched nor written for that page.
    if (thumbnails) {
        Thumbnail found = usableThumbnail(stamp, ThumbnailSize::XLarge, sideLimit);
        if (found.found) return fromThumbnail(found, sideLimit, OverviewFrom::XLargeThumbnail);
        // Without useLarge, found still holds the failed first lookup, and the next test falls
        // through to the decode.
        if (useLarge) found = usableThumbnail(stamp, ThumbnailSize::Large, sideLimit);
        if (found.found) return fromThumbnail(found, sideLimit, OverviewFrom::LargeThumbnail);
    }
    return overviewOfDecode(stamp, decodeTextureChain(path, sideLimit, JpegDecoding::Reduced, stamp.page, failureReport),
                            sideLimit,
                            thumbnails);
}
