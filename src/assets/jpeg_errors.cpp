/*
 * Points libjpeg's error callbacks at a longjmp, which reaches the caller's setjmp as 1.
 */
#include "assets/jpeg_errors.h"

namespace {

[[noreturn]] void escapeFromJpeg(j_common_ptr info) {
    // The manager is the first member of JpegErrors, so info->err is also the address of the whole
    // struct.
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->escape, 1);
}

void ignoreJpegMessage(j_common_ptr, int) {}

// Level -1 is a warning (corrupt or missing data); others are traces.
void escapeOnJpegWarning(j_common_ptr info, int level) {
    if (level < 0) escapeFromJpeg(info);
}

}  // namespace

void escapeJpegErrors(jpeg_decompress_struct& info, JpegErrors& errors, bool warningsEscape) {
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = escapeFromJpeg;
    errors.manager.emit_message = warningsEscape ? escapeOnJpegWarning : ignoreJpegMessage;
}
