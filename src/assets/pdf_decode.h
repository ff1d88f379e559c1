// PDF documents drawn by poppler: one page rendered at the page's own shape
// to at most sideLimit pixels on its longer side, over white. A locked
// (encrypted) document draws nothing and says so; so does a damaged one.
// Safe on any thread: poppler's shared colour profiles are not, so PDFs are
// drawn one at a time under a lock of their own (not DevIL's).
#pragma once

#include "assets/decoded_pixels.h"

// page counts from 0; the first when the document has fewer pages.
DecodedPixels decodePdf(const char* path, int sideLimit, int page = 0);
