// What a decoder of one kind of file hands back: the picture as 8-bit RGB
// rows, top row first, already the right way up and over the page's white,
// or why there is none. Every decoder fills one of these and nothing else,
// so any of them may run on any thread with a record of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Why a file that should be drawable drew nothing, in the words reported.
enum class DecodeFailure { None, Unreadable, Empty, TooLarge, Damaged, Unshowable };

// The report line for a failure ("--File is damaged!"), empty for None.
const char* decodeFailureLine(DecodeFailure failure);

struct DecodedPixels {
    DecodeFailure failure = DecodeFailure::None;
    // The picture's own sides as it stands (turned by its orientation), which
    // give the document its shape; the pixels may be fewer (a reduced decode).
    int imageWidth = 0, imageHeight = 0;
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // width x height x 3
    // A document of pages (a PDF): how many, and which one this is (from 0).
    int pageCount = 1, page = 0;
    // Report lines of a decoder that says more than a failure (DevIL's stack).
    std::string reportLines;
    // Decoded, but not to pixels we can take (DevIL's conversion failed).
    bool conversionFailed = false;

    bool decoded() const { return failure == DecodeFailure::None && !rgb.empty(); }
    // Whether rgb holds exactly the bytes its sides claim: checked after
    // every step that makes a buffer.
    bool whole() const;
    static DecodedPixels failed(DecodeFailure failure);
};

// RGBA rows (straight alpha) over white: an opaque pixel keeps its colour
// exactly. Reads width x height x 4 bytes; the caller checked that many.
std::vector<unsigned char> overWhite(const unsigned char* rgba, int width, int height, std::size_t rowBytes);

// The same for premultiplied RGBA (colour already times alpha).
std::vector<unsigned char> premultipliedOverWhite(const unsigned char* rgba, int width, int height,
                                                  std::size_t rowBytes);

// A picture turned and mirrored as the EXIF orientation (1 to 8) says it is
// seen: 6 shows the stored rows turned 90 degrees clockwise. Sides swap for
// 5 to 8; imageWidth and imageHeight with them.
void applyOrientation(DecodedPixels& pixels, int orientation);
