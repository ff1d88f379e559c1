// Reading an image's size from its file's header, before anything is
// decoded: DevIL works out some buffer sizes in 32 bits, so a header whose
// byte count wraps past 2^32 would get a small buffer that its decoder then
// writes past. Reads nothing but the header.
#pragma once

#include <IL/il.h>
#include <tiffio.h>

#include <cstdint>
#include <cstdio>

// The bytes the image's pixels take in the largest form DevIL holds them in
// on the way to 8-bit RGB (the file's own form, its palette expanded, or
// RGB), as the header of a file of that DevIL type states them, saturating
// rather than wrapping. 0 when the type is not one read here or the header
// does not read: DevIL then decodes it under its allocator's limit, or says
// why not. Leaves the file rewound.
std::uint64_t headerDecodedBytes(ILenum type, std::FILE* file);

// Whether headerDecodedBytes reads headers of that type: DevIL is given no
// other, since nothing would stop its arithmetic wrapping.
bool headerIsRead(ILenum type);

// A TIFF read from the stream by libtiff, its errors and warnings kept to
// the handle (none to standard error, nothing global): TIFFClose it.
TIFF* openQuietTiff(std::FILE* file);

// width x height x bytesPerPixel, never wrapping: UINT64_MAX past that.
std::uint64_t pixelBytes(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerPixel);
