/*
 * Turns the primary image of a HEIF file into RGB pixels laid over white. decodeHeif goes from
 * context to handle to decoded image, each made from the one before, and stops at the first step
 * that fails with TooLarge or Damaged. Each libheif object passes to a unique_ptr once obtained,
 * so an early return frees what was made so far, in reverse order.
 */
#include "assets/heif_decode.h"

#include <libheif/heif.h>

#include <memory>
#include <mutex>

#include "assets/image_decode.h"
#include "assets/image_header.h"

namespace {

// No side of a picture we take is longer than this: 9400 x 9400 fits the
// decode limit, so anything past 65536 cannot, whatever the other side.
constexpr int kHeifSideLimit = 65536;

struct HeifFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
    void operator()(heif_image* image) const { heif_image_release(image); }
};

// Threads that arrive during the first call wait in call_once until heif_init has returned, so
// none decodes before it.
void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
}

}  // namespace

DecodedPixels decodeHeif(const char* path) {
    initialiseOnce();
    std::unique_ptr<heif_context, HeifFree> context(heif_context_alloc());
    if (!context) return DecodedPixels::failed(DecodeFailure::TooLarge);
    // Set before the read, so that it already holds while the file is parsed.
    heif_context_set_maximum_image_size_limit(context.get(), kHeifSideLimit);
    if (heif_context_read_from_file(context.get(), path, nullptr).code != heif_error_Ok)
        return DecodedPixels::failed(DecodeFailure::Damaged);
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return DecodedPixels::failed(DecodeFailure::Damaged);
    std::unique_ptr<heif_image_handle, HeifFree> handle(rawHandle);
    const int width = heif_image_handle_get_width(handle.get()), height = heif_image_handle_get_height(handle.get());
    if (width <= 0 || height <= 0) return DecodedPixels::failed(DecodeFailure::Damaged);
    // Counted at four bytes a pixel, since RGBA is asked for below: 8192 x 8192 comes to exactly
    // 256 MB and still passes.
    if (pixelBytes(width, height, 4) > kDecodeByteLimit) return DecodedPixels::failed(DecodeFailure::TooLarge);
    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
        heif_error_Ok)
        return DecodedPixels::failed(DecodeFailure::Damaged);
    std::unique_ptr<heif_image, HeifFree> image(rawImage);
    int stride = 0;
    const std::uint8_t* rgba = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    // The decoded plane must hold what its sides claim, not what the header did.
    const int planeWidth = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int planeHeight = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!rgba || planeWidth != width || planeHeight != height || stride < width * 4)
        return DecodedPixels::failed(DecodeFailure::Damaged);
    DecodedPixels pixels;
    pixels.width = pixels.imageWidth = width;
    pixels.height = pixels.imageHeight = height;
    // Rows may be padded beyond width * 4 bytes, so the stride goes along to find where each
    // begins.
    pixels.rgb = overWhite(rgba, width, height, std::size_t(stride));
    return pixels;
}
