/*
 * Decodes a TIFF page or a GIF's first frame into RGB flattened over white, or gives the reason it
 * could not. Both hold the sides to the decode limit before allocating four bytes a pixel, and
 * once the library's object is open, every outcome runs down to the one close at the end. The TIFF
 * side leaves the pixels to a single libtiff call; the GIF side walks the records until a frame
 * comes, carrying the transparent index from an extension to that frame.
 */
#include "assets/tiff_gif_decode.h"

#include <gif_lib.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "assets/image_decode.h"
#include "assets/image_header.h"

DecodedPixels decodeTiff(std::FILE* file) {
    TIFF* tiff = openQuietTiff(file);
    if (!tiff) return DecodedPixels::failed(DecodeFailure::Damaged);
    // Zero to begin with, so a missing tag leaves a side at 0 and is reported as damage.
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    DecodedPixels pixels;
    // The sides are handed on as int, so larger values must stop here.
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff) {
        pixels.failure = DecodeFailure::Damaged;
    } else if (pixelBytes(width, height, 4) > kDecodeByteLimit) {
        pixels.failure = DecodeFailure::TooLarge;
    } else {
        // Bytes R, G, B, A in memory, top row first.
        std::vector<std::uint32_t> raster(std::size_t(width) * height);
        // The final 0 tells libtiff to carry on past a read error instead of stopping at the
        // first, so a partly damaged page can still give a picture.
        if (TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0)) {
            pixels.width = pixels.imageWidth = int(width);
            pixels.height = pixels.imageHeight = int(height);
            // libtiff's RGBA is premultiplied, an unassociated alpha too.
            pixels.rgb = premultipliedOverWhite(reinterpret_cast<const unsigned char*>(raster.data()), int(width),
                                                int(height), std::size_t(width) * 4);
        } else {
            pixels.failure = DecodeFailure::Damaged;
        }
    }
    TIFFClose(tiff);
    return pixels;
}

namespace {

// At the end of the file this returns fewer bytes than asked, which giflib takes as a failed read.
int readGif(GifFileType* gif, GifByteType* bytes, int count) {
    return int(std::fread(bytes, 1, std::size_t(count), static_cast<std::FILE*>(gif->UserData)));
}

// readGif reports only a count, so a truncated file and a failing disk look the same here; both
// become Unreadable.
DecodeFailure gifFailure(int error) {
    return error == D_GIF_ERR_READ_FAILED || error == D_GIF_ERR_EOF_TOO_SOON ? DecodeFailure::Unreadable
                                                                               : DecodeFailure::Damaged;
}

// The first frame's rows, interlaced or not, onto the screen's RGBA at its
// place (what lies outside the screen is dropped).
bool readFirstFrame(GifFileType* gif, int transparent, std::vector<unsigned char>& rgba, int& error) {
    if (DGifGetImageDesc(gif) == GIF_ERROR) return (error = gif->Error), false;
    const GifImageDesc& frame = gif->Image;
    // The frame's own colour map goes before the screen's shared one.
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    // Checks made here borrow giflib's error codes, so the caller can pass every failure through
    // gifFailure.
    if (!map || frame.Width <= 0 || frame.Height <= 0) return (error = D_GIF_ERR_NO_COLOR_MAP), false;
    if (pixelBytes(frame.Width, frame.Height, 1) > kDecodeByteLimit) return (error = D_GIF_ERR_NOT_ENOUGH_MEM), false;
    std::vector<GifByteType> line(std::size_t(frame.Width));
    std::vector<int> order;
    // Interlaced rows arrive in four passes: every 8th from 0, every 8th from 4, every 4th from 2,
    // then every 2nd from 1. For 10 rows the order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    if (frame.Interlace)
        for (int pass : {0, 4, 2, 1})
            for (int y = pass == 0 ? 0 : pass; y < frame.Height; y += pass == 0 ? 8 : pass * 2) order.push_back(y);
    else
        for (int y = 0; y < frame.Height; ++y) order.push_back(y);
    for (int y : order) {
        // Rows off the screen are decoded too, since the compressed data can only be read in
        // sequence.
        if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) return (error = gif->Error), false;
        const int screenY = frame.Top + y;
        if (screenY < 0 || screenY >= gif->SHeight) continue;
        for (int x = 0; x < frame.Width; ++x) {
            const int screenX = frame.Left + x;
            // Skipped pixels keep alpha 0. An index beyond the colour map is skipped as well, as
            // it would read past the table.
            if (screenX < 0 || screenX >= gif->SWidth || line[x] == transparent || line[x] >= map->ColorCount) continue;
            // On a screen 100 wide, a frame at left 10, top 5 puts its pixel (2, 0) at (5 x 100 +
            // 12) x 4 = byte 2048.
            unsigned char* out = rgba.data() + (std::size_t(screenY) * gif->SWidth + screenX) * 4;
            const GifColorType& colour = map->Colors[line[x]];
            out[0] = colour.Red, out[1] = colour.Green, out[2] = colour.Blue, out[3] = 255;
        }
    }
    return true;
}

}  // namespace

DecodedPixels decodeGif(std::FILE* file) {
    int error = 0;
    GifFileType* gif = DGifOpen(file, readGif, &error);
    if (!gif) return DecodedPixels::failed(gifFailure(error));
    const int width = gif->SWidth, height = gif->SHeight;
    DecodedPixels pixels;
    if (width <= 0 || height <= 0) {
        pixels.failure = DecodeFailure::Damaged;
    } else if (pixelBytes(width, height, 4) > kDecodeByteLimit) {
        pixels.failure = DecodeFailure::TooLarge;
    } else {
        std::vector<unsigned char> rgba(std::size_t(width) * height * 4, 0);  // the screen, clear
        // No byte equals -1, so without a transparent index every pixel counts as opaque.
        int transparent = -1;
        bool framed = false;
        GifRecordType record;
        while (!framed && pixels.failure == DecodeFailure::None) {
            if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
                pixels.failure = gifFailure(gif->Error);
            } else if (record == IMAGE_DESC_RECORD_TYPE) {
                framed = readFirstFrame(gif, transparent, rgba, error);
                if (!framed) pixels.failure = gifFailure(error);
            } else if (record == EXTENSION_RECORD_TYPE) {
                int code = 0;
                GifByteType* block = nullptr;
                if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
                    pixels.failure = gifFailure(gif->Error);
                    break;
                }
                // block[0] is the length of the data; the low bit of block[1] says whether the
                // transparent index in block[4] applies.
                if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 && (block[1] & 1)) transparent = block[4];
                // The remaining sub-blocks must be read through before the next record can be.
                // giflib sets `block` to null at their end, so if it is not null afterwards the
                // reading failed.
                while (block && DGifGetExtensionNext(gif, &block) != GIF_ERROR) {
                }
                if (block) pixels.failure = gifFailure(gif->Error);
            } else if (record == TERMINATE_RECORD_TYPE) {
                pixels.failure = DecodeFailure::Damaged;  // no frame at all
            }
        }
        if (framed) {
            pixels.width = pixels.imageWidth = width;
            pixels.height = pixels.imageHeight = height;
            pixels.rgb = overWhite(rgba.data(), width, height, std::size_t(width) * 4);
        }
    }
    // Frees giflib's decoder only; the FILE stays open for the caller.
    DGifCloseFile(gif, &error);
    return pixels;
}
