// PDF documents drawn by poppler: one page rendered at the page's own shape
// to at most sideLimit pixels on its longer side, over white. A locked
// (encrypted) document draws nothing and says so; so does a damaged one.
// One document object per call: safe on any thread.
#pragma once

#include "assets/decoded_pixels.h"

// page counts from 0; the first when the document has fewer pages.
DecodedPixels decodePdf(const char* path, int sideLimit, int page = 0);
