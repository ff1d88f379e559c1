// Process entry of orrelan-page-render, the helper the program draws each PDF
// page in: `orrelan-page-render SIDE PAGE PATH` writes a RenderedPageHeader
// and the page's RGB rows to standard output. It limits itself first, so that
// a hostile file can take neither the machine's memory nor, should the
// program be gone, the processor for long.
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "assets/pdf_page_render.h"

namespace {

// Address space: a page of the largest texture (2048 x 2048) needs about
// 64 MiB and poppler's images of it some more.
constexpr rlim_t kMemoryLimit = rlim_t(1) << 30;
// Processor seconds: the program kills the helper at its deadline (5 s of
// wall time); this ends one the program left behind.
constexpr rlim_t kCpuSeconds = 10;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

void limitSelf() {
    // The sanitizers reserve terabytes of address space for their shadow: a
    // sanitized helper runs with the processor limit alone.
    if (!kSanitized) {
        const rlimit memory{kMemoryLimit, kMemoryLimit};
        setrlimit(RLIMIT_AS, &memory);
    }
    const rlimit processor{kCpuSeconds, kCpuSeconds + 1};
    setrlimit(RLIMIT_CPU, &processor);
}

bool readNumber(const char* text, long low, long high, int* number) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < low || value > high) return false;
    *number = int(value);
    return true;
}

bool writeAll(const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(STDOUT_FILENO, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= std::size_t(written);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    limitSelf();
    int side = 0, page = 0;
    // The path is the last argument and taken as it is: never an option.
    if (argc != 4 || !readNumber(argv[1], 1, 1 << 15, &side) || !readNumber(argv[2], 0, INT_MAX, &page)) {
        std::fprintf(stderr, "usage: orrelan-page-render SIDE PAGE PATH\n");
        return 2;
    }
    DecodedPixels pixels;
    try {
        pixels = renderPdfPage(argv[3], side, page);
    } catch (const std::bad_alloc&) {
        pixels = DecodedPixels::failed(DecodeFailure::TooLarge);
    }
    if (pixels.failure == DecodeFailure::None && !pixels.whole()) pixels = DecodedPixels::failed(DecodeFailure::Damaged);
    RenderedPageHeader header;
    header.failure = std::int32_t(pixels.failure);
    header.width = pixels.width;
    header.height = pixels.height;
    header.pageCount = pixels.pageCount;
    header.page = pixels.page;
    if (!writeAll(&header, sizeof header)) return 1;
    if (pixels.failure == DecodeFailure::None && !writeAll(pixels.rgb.data(), pixels.rgb.size())) return 1;
    return 0;
}
