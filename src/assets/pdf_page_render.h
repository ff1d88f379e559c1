// A PDF page drawn by poppler inside the page-rendering helper process
// (orrelan-page-render), never inside the program: poppler's parser and
// renderer read hostile files and can take without end, so they run where a
// deadline can kill them. Also the record the helper writes its page in.
#pragma once

#include <cstdint>

#include "assets/decoded_pixels.h"

// The page (from 0; the first when the document has fewer) at the page's own
// shape, its longer side sideLimit pixels, over white. A locked (encrypted)
// document draws nothing and says so; so does a damaged one.
DecodedPixels renderPdfPage(const char* path, int sideLimit, int page);

// What the helper writes to its standard output: this header, then
// width x height x 3 bytes of RGB rows when failure is None. The reader
// trusts none of it: sides and counts are checked before any pixel is read.
struct RenderedPageHeader {
    static constexpr std::uint32_t kMagic = 0x4f504731;  // "OPG1"
    std::uint32_t magic = kMagic;
    std::int32_t failure = 0;  // a DecodeFailure
    std::int32_t width = 0, height = 0;
    std::int32_t pageCount = 0, page = 0;
};
