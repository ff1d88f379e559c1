// Runs every decoder over a corpus of files: each path read from standard
// input (one a line) is decoded as the loader decodes a document's overview,
// and one line tells what came of it. Run in the sanitized build over the
// images other packages ship, it shows whether any file crashes a decoder
// or makes a sanitizer report; the outcome lines make a corpus comparable
// from one run to the next.
#include <IL/il.h>

#include <iostream>
#include <string>

#include "assets/file_decode.h"

int main() {
    ilInit();
    DecodeLimits limits;
    limits.sideLimit = 512;
    limits.reducedJpeg = true;
    for (std::string path; std::getline(std::cin, path);) {
        const DecodedPixels pixels = decodeFile(path.c_str(), limits);
        std::cout << path << '\t';
        if (pixels.decoded())
            std::cout << "shown " << pixels.imageWidth << 'x' << pixels.imageHeight << '\n';
        else if (pixels.conversionFailed)
            std::cout << "not converted\n";
        else
            std::cout << (pixels.reportLines.empty() ? decodeFailureLine(pixels.failure) : pixels.reportLines.c_str());
        std::cout.flush();
    }
    return 0;
}
