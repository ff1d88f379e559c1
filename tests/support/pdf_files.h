// PDFs written by hand for the tests: any objects with their table of offsets, and documents of
// flat or patterned pages. Small, and whatever a hostile file needs can be put in them.
#pragma once

#include <string>
#include <vector>

namespace files {

// A PDF of the objects given (numbered from 1, the first the catalogue); `trailer` adds entries
// to the trailer.
std::string pdfOf(const std::vector<std::string>& objects, const std::string& trailer = "");
// A stream object: the dictionary's entries, then the bytes.
std::string pdfStream(const std::string& dictionary, const std::string& bytes);
// Pages of widthPoints x heightPoints, each showing an RGB image (its rows top first, 8 bits a
// channel) stretched over the whole page.
struct PdfImage {
    int width = 0, height = 0;
    std::string rgb;
};
std::string pdfOfImagePages(const std::vector<PdfImage>& pages, int widthPoints, int heightPoints);

}  // namespace files
