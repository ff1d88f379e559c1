#include "assets/pdf_decode.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "assets/image_header.h"

namespace {

// Poppler tells standard error of every flaw it steps over; the loader
// reports the outcome itself.
void quietPoppler() {
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

// Poppler shares its colour profiles between documents without a lock of
// its own (two documents rendered at once race in them): one PDF at a time,
// under a lock that is poppler's alone, not DevIL's.
std::mutex& popplerMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

DecodedPixels decodePdf(const char* path, int sideLimit, int pageIndex) {
    std::lock_guard<std::mutex> poppler(popplerMutex());
    quietPoppler();
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path));
    if (!document) return DecodedPixels::failed(DecodeFailure::Damaged);
    if (document->is_locked()) return DecodedPixels::failed(DecodeFailure::Unreadable);  // encrypted
    const int pages = document->pages();
    if (pages <= 0) return DecodedPixels::failed(DecodeFailure::Damaged);
    if (pageIndex < 0 || pageIndex >= pages) pageIndex = 0;
    std::unique_ptr<poppler::page> page(document->create_page(pageIndex));
    if (!page) return DecodedPixels::failed(DecodeFailure::Damaged);
    const poppler::rectf box = page->page_rect();
    const double longer = std::max(box.width(), box.height());
    if (!(longer > 0)) return DecodedPixels::failed(DecodeFailure::Damaged);
    // Points are 1/72 inch: the resolution that makes the longer side fit.
    const double resolution = 72.0 * sideLimit / longer;
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    renderer.set_image_format(poppler::image::format_argb32);
    const poppler::image image = renderer.render_page(page.get(), resolution, resolution);
    const int width = image.width(), height = image.height();
    if (!image.is_valid() || width <= 0 || height <= 0 || image.format() != poppler::image::format_argb32 ||
        image.bytes_per_row() < width * 4 || pixelBytes(width, height, 4) > pixelBytes(sideLimit + 1, sideLimit + 1, 4))
        return DecodedPixels::failed(DecodeFailure::Damaged);
    DecodedPixels pixels;
    pixels.width = pixels.imageWidth = width;
    pixels.height = pixels.imageHeight = height;
    pixels.pageCount = pages;
    pixels.page = pageIndex;
    // Premultiplied 0xAARRGGBB words (B, G, R, A in memory) to R, G, B, A.
    std::vector<unsigned char> rgba(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const unsigned char* in =
            reinterpret_cast<const unsigned char*>(image.const_data()) + std::size_t(y) * image.bytes_per_row();
        unsigned char* out = rgba.data() + std::size_t(y) * width * 4;
        for (int x = 0; x < width; ++x, in += 4, out += 4) out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = in[3];
    }
    pixels.rgb = premultipliedOverWhite(rgba.data(), width, height, std::size_t(width) * 4);
    return pixels;
}
