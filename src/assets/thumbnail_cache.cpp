/*
 * Looks up and stores thumbnails in the desktop's shared cache, and records the files that could
 * not be thumbnailed. Both directions find a file the same way: the path becomes a URI, the URI a
 * digest, the digest a name under the root folder. Reading decodes the PNG to RGB and accepts it
 * only if its text chunks match the caller's stamp; writing puts those chunks in and renames a
 * finished temporary file into place. Nothing is kept between calls. The libpng work sits in two
 * functions under setjmp, whose pixel buffers belong to their callers.
 */
#include "assets/thumbnail_cache.h"

#include <glib.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Other desktop programs look in folders of exactly these names, so a change here would end the
// sharing.
const char* folderOf(ThumbnailSize size) { return size == ThumbnailSize::XLarge ? "x-large" : "large"; }

// Files that call themselves thumbnails but are far larger are not read:
// a damaged or hostile one must not make the program decode a poster.
constexpr png_uint_32 kLargestThumbnailSide = 1024;

const char* const kNanosecondsKey = "Orrelan-World::MTime::Nanoseconds";

// The values as found, not yet parsed. An empty string means the chunk was absent or had no text.
struct TextChunks {
    std::string uri, modified, size, imageWidth, imageHeight;
    std::string modifiedNanoseconds;  // ours: the standard's seconds miss a file rewritten within one
};

// The array from png_get_text belongs to libpng's info struct, so the values are copied out before
// that is destroyed. Unknown keys are skipped, and of a repeated key the last one wins.
TextChunks textChunksOf(png_structp png, png_infop info) {
    TextChunks chunks;
    png_textp texts = nullptr;
    int count = 0;
    png_get_text(png, info, &texts, &count);
    for (int i = 0; i < count; ++i) {
        const std::string key = texts[i].key;
        const std::string value(texts[i].text, texts[i].text_length);
        if (key == "Thumb::URI") chunks.uri = value;
        if (key == "Thumb::MTime") chunks.modified = value;
        if (key == "Thumb::Size") chunks.size = value;
        if (key == "Thumb::Image::Width") chunks.imageWidth = value;
        if (key == "Thumb::Image::Height") chunks.imageHeight = value;
        if (key == kNanosecondsKey) chunks.modifiedNanoseconds = value;
    }
    return chunks;
}

// A whole decimal number, nothing else.
bool readNumber(const std::string& text, long long& value) {
    // Empty text is refused here because the loop below would let it through.
    if (text.empty() || text.size() > 19) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::atoll(text.c_str());
    return true;
}

// `rows` points into `rgb`, so `rgb` must not be resized once the rows are set.
struct ReadPng {
    std::vector<unsigned char> rgb;
    std::vector<png_bytep> rows;
    png_uint_32 width = 0, height = 0;
    TextChunks chunks;
};

// Any PNG as 8-bit RGB, its transparency dropped as the decoders drop it.
// Under setjmp: whatever the reads change lives in `out`, outside its frame.
bool readPng(FILE* file, png_uint_32 largestSide, ReadPng& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    png_infop endInfo = info ? png_create_info_struct(png) : nullptr;
    // A libpng error in any call below jumps back to here. The three pointers are set before
    // setjmp and not changed until they are destroyed, so they still hold good after the jump.
    if (!endInfo || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, endInfo ? &endInfo : nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    if (out.width == 0 || out.height == 0 || out.width > largestSide || out.height > largestSide) {
        png_destroy_read_struct(&png, &info, &endInfo);
        return false;
    }
    // These steps bring every PNG form to three bytes a pixel. A palette with transparency expands
    // to RGBA and loses its alpha; 16-bit grey with alpha drops to 8 bits, has its grey tripled,
    // then loses its alpha too.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
    // Asked for before the update below, so that png_read_image can run all the passes of an
    // interlaced file over the same rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The buffer is sized for width x 3, so a longer row would be written past its end. png_error
    // does not return: it jumps to the cleanup above.
    if (png_get_rowbytes(png, info) != std::size_t(out.width) * 3) png_error(png, "not RGB after expansion");
    out.rgb.resize(std::size_t(out.width) * out.height * 3);
    out.rows.resize(out.height);
    // Row y starts y x width x 3 bytes in: at a width of 256, row 2 starts at byte 1536.
    for (png_uint_32 y = 0; y < out.height; ++y) out.rows[y] = out.rgb.data() + std::size_t(y) * out.width * 3;
    png_read_image(png, out.rows.data());
    png_read_end(png, endInfo);
    // The chunks may stand before the pixels or after them.
    out.chunks = textChunksOf(png, info);
    const TextChunks after = textChunksOf(png, endInfo);
    // The later set replaces the earlier one whole, and only when that has no URI; the two are not
    // merged.
    if (out.chunks.uri.empty()) out.chunks = after;
    png_destroy_read_struct(&png, &info, &endInfo);
    return true;
}

// Under setjmp: nothing here has a destructor.
bool writePngRows(FILE* file, int width, int height, png_bytep* rows, png_text* chunks, int chunkCount) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Set before png_write_info, so the text goes out ahead of the pixels.
    png_set_text(png, info, chunks, chunkCount);
    // Fast over small: written while a folder opens, and photographs'
    // noise leaves little for a slower compression or an adaptive filter.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Holds the arrays that libpng reads, outside the frame that setjmp may return to. They point into
// `texts` and `image` without copying, so both must stay unchanged until the call ends. The
// const_casts only satisfy libpng's types.
bool writePng(FILE* file, const Thumbnail& image, const std::vector<std::pair<std::string, std::string>>& texts) {
    std::vector<png_text> chunks(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
        chunks[i].key = const_cast<char*>(texts[i].first.c_str());
        chunks[i].text = const_cast<char*>(texts[i].second.c_str());
        chunks[i].text_length = texts[i].second.size();
    }
    std::vector<png_bytep> rows(image.height);
    for (int y = 0; y < image.height; ++y)
        rows[y] = const_cast<png_bytep>(image.rgb.data() + std::size_t(y) * image.width * 3);
    return writePngRows(file, image.width, image.height, rows.data(), chunks.data(), int(chunks.size()));
}

// Shared by thumbnails and failure records, so both are tied to the same state of the file.
std::vector<std::pair<std::string, std::string>> stampTexts(const FileStamp& stamp) {
    return {{"Thumb::URI", thumbnailUri(stamp.path)},
            {"Thumb::MTime", std::to_string(stamp.modifiedSeconds)},
            {"Thumb::Size", std::to_string(stamp.size)},
            {kNanosecondsKey, std::to_string(stamp.modifiedNanoseconds)},
            {"Software", "Orrelan World"}};
}

// Into a new file beside the final one, made 0600, then renamed over it, so
// a reader never sees half a thumbnail and a crash leaves at most a
// temporary file behind, never a damaged thumbnail.
bool writeReplacing(const std::string& path, const Thumbnail& image,
                    const std::vector<std::pair<std::string, std::string>>& texts) {
    const std::string folder = path.substr(0, path.rfind('/'));
    // The mode applies to folders made now; ones already there keep theirs.
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return false;
    std::string temporary = path + ".XXXXXX";
    // mkstemp overwrites the six X's in the string itself, so from here on `temporary` is the real
    // name to rename or unlink.
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) return false;
    FILE* file = fdopen(descriptor, "wb");
    if (!file) {
        // Without a stream nothing else owns the descriptor. Once fdopen succeeds, fclose closes
        // it.
        close(descriptor);
        unlink(temporary.c_str());
        return false;
    }
    bool written = fchmod(descriptor, 0600) == 0 && writePng(file, image, texts);
    // The call stands before `&& written` here and below so that it runs even after a failure; the
    // other way round, a failed write would leave the stream open. Both results count, because a
    // full disk may show only when buffered bytes are flushed.
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    unlink(temporary.c_str());
    return false;
}

// Keeps joined paths free of doubled slashes, which would defeat the prefix test in
// insideThumbnailRoot: "/home/u/cache//" becomes "/home/u/cache". A lone "/" stays.
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string thumbnailRoot() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/') return withoutTrailingSlashes(cache) + "/thumbnails";
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset, and GLib then supplies the home folder.
    return withoutTrailingSlashes(home && home[0] ? home : g_get_home_dir()) + "/.cache/thumbnails";
}

// The escaping other desktop programs use, so that they and we name one file
// by one thumbnail: GLib's, which leaves the unreserved characters, '/' and
// the sub-delimiters RFC 2396 allows in a path as they are.
std::string thumbnailUri(const std::string& absolutePath) {
    gchar* uri = g_filename_to_uri(absolutePath.c_str(), nullptr, nullptr);
    if (!uri) return {};
    std::string made = uri;
    g_free(uri);
    return made;
}

// 32 hex digits and the ending, so 36 characters however long the path is.
std::string thumbnailFileName(const std::string& uri) {
    gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_MD5, uri.c_str(), gssize(uri.size()));
    std::string name = std::string(digest) + ".png";
    g_free(digest);
    return name;
}

std::string thumbnailPath(const std::string& absolutePath, ThumbnailSize size) {
    return thumbnailRoot() + "/" + folderOf(size) + "/" + thumbnailFileName(thumbnailUri(absolutePath));
}

// Takes no size: one record stands for the file at both sizes.
std::string thumbnailFailurePath(const std::string& absolutePath) {
    return thumbnailRoot() + "/fail/orrelan-world/" + thumbnailFileName(thumbnailUri(absolutePath));
}

// The root as the file system resolves it, since the paths asked about are
// resolved too.
bool insideThumbnailRoot(const std::string& absolutePath) {
    const std::string root = thumbnailRoot();
    // realpath gives null while the root does not exist yet; the plain root then serves for both
    // prefixes. Its result comes from malloc, hence the free.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(root.c_str(), nullptr), &std::free);
    // The character after the prefix must end the path or be a slash: with root "/c/thumbnails",
    // "/c/thumbnails/large/a.png" is inside but "/c/thumbnails-old/a.png" is not.
    for (const std::string& prefix : {root, resolved ? std::string(resolved.get()) : root})
        if (absolutePath.compare(0, prefix.size(), prefix) == 0 &&
            (absolutePath.size() == prefix.size() || absolutePath[prefix.size()] == '/'))
            return true;
    return false;
}

Thumbnail readThumbnail(const FileStamp& stamp, ThumbnailSize size) {
    // `found` stays false on each early return below, so the caller sees one kind of miss whatever
    // the cause.
    Thumbnail thumbnail;
    if (stamp.path.empty() || insideThumbnailRoot(stamp.path)) return thumbnail;
    FILE* file = std::fopen(thumbnailPath(stamp.path, size).c_str(), "rb");
    if (!file) return thumbnail;
    ReadPng png;
    const bool read = readPng(file, kLargestThumbnailSide, png);
    std::fclose(file);
    if (!read) return thumbnail;
    long long modified = 0, bytes = 0, width = 0, height = 0;
    // The file name is only a digest of the URI; the URI stored inside settles whose thumbnail it
    // is.
    if (png.chunks.uri != thumbnailUri(stamp.path)) return thumbnail;
    // Equality, not "newer than": a file put back with an older date also makes its thumbnail
    // stale. This chunk is required.
    if (!readNumber(png.chunks.modified, modified) || modified != stamp.modifiedSeconds) return thumbnail;
    // The size may be absent, but if it is there it must match.
    if (!png.chunks.size.empty() && (!readNumber(png.chunks.size, bytes) || bytes != (long long)stamp.size))
        return thumbnail;
    // When this chunk is absent, the whole seconds alone decide. `bytes` is only reused as scratch
    // here.
    if (!png.chunks.modifiedNanoseconds.empty() &&
        (!readNumber(png.chunks.modifiedNanoseconds, bytes) || bytes != stamp.modifiedNanoseconds))
        return thumbnail;
    // Both sides or neither: if one is missing, zero or 1048576 and above, the thumbnail's own
    // sides stand in for both. A 256 x 171 thumbnail of a 6000 x 4000 picture reports 6000 x 4000,
    // or 256 x 171 without these chunks.
    const bool ownSides = readNumber(png.chunks.imageWidth, width) && readNumber(png.chunks.imageHeight, height) &&
                          width > 0 && height > 0 && width < (1 << 20) && height < (1 << 20);
    thumbnail.found = true;
    thumbnail.width = int(png.width);
    thumbnail.height = int(png.height);
    thumbnail.rgb = std::move(png.rgb);
    thumbnail.imageWidth = ownSides ? int(width) : thumbnail.width;
    thumbnail.imageHeight = ownSides ? int(height) : thumbnail.height;
    return thumbnail;
}

bool writeThumbnail(const FileStamp& stamp, ThumbnailSize size, const Thumbnail& image) {
    // The byte count must match exactly, since writePng computes row pointers from the sides
    // alone: 256 x 171 needs 131328 bytes. `size` only picks the folder, so the caller must have
    // scaled the image already.
    if (stamp.path.empty() || insideThumbnailRoot(stamp.path) || image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != std::size_t(image.width) * image.height * 3)
        return false;
    auto texts = stampTexts(stamp);
    // Written as given; zeros here make readThumbnail fall back to the thumbnail's own sides.
    texts.emplace_back("Thumb::Image::Width", std::to_string(image.imageWidth));
    texts.emplace_back("Thumb::Image::Height", std::to_string(image.imageHeight));
    return writeReplacing(thumbnailPath(stamp.path, size), image, texts);
}

bool writeThumbnailFailure(const FileStamp& stamp) {
    if (stamp.path.empty() || insideThumbnailRoot(stamp.path)) return false;
    // A PNG needs at least one pixel, so a single black one carries the text chunks, which are the
    // record itself.
    Thumbnail blank;
    blank.width = blank.height = 1;
    blank.rgb.assign(3, 0);
    return writeReplacing(thumbnailFailurePath(stamp.path), blank, stampTexts(stamp));
}
