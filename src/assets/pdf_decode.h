// PDF documents: each page drawn by poppler in a helper process of its own
// (orrelan-page-render, beside the program), so that poppler never runs in
// the program and a page that takes too long is abandoned: the helper is
// killed at the deadline and the page "could not be read". Safe on any
// thread: each call has its own helper, pipe and wait.
#pragma once

#include <string>

#include "assets/decoded_pixels.h"

// How long one page may take to draw, from the helper's start.
constexpr int kPageRenderDeadlineMs = 5000;

// page counts from 0; the first when the document has fewer pages.
DecodedPixels decodePdf(const char* path, int sideLimit, int page = 0);

// The helper's path: beside the running program (as installed, and in the
// build tree), else the build tree's own (for the tests' programs).
const std::string& pageRendererPath();
