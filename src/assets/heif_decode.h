// HEIC and AVIF photographs decoded by libheif: the primary image, turned
// and cropped as its file says, its sides checked before it is decoded.
// Safe on any thread (one context per call).
#pragma once

#include "assets/decoded_pixels.h"

DecodedPixels decodeHeif(const char* path);
