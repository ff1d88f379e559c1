// libjpeg's errors as a clean failure: its default handler exits the
// process, so an error (and, where asked, a warning) jumps back to the
// caller's setjmp instead.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
};

// Installs errors as info's error manager: an error longjmps to
// errors.escape; a warning does too when warningsEscape, else it is dropped.
// Call before jpeg_create_decompress.
void escapeJpegErrors(jpeg_decompress_struct& info, JpegErrors& errors, bool warningsEscape);
