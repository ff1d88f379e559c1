/*
 * Builds PDF files in memory as strings. pdfOfImagePages lays out a document's objects, wrapping
 * drawing commands and pixels with pdfStream, and pdfOf joins them and adds the offset table and
 * trailer. An object's number is its index plus one, so the references written into objects depend
 * on their order.
 */
#include "pdf_files.h"

#include <cstdio>

namespace files {

std::string pdfOf(const std::vector<std::string>& objects, const std::string& trailer) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it is the byte where the object starts: 9 for
        // the first, just past the header.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t table = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        // A table entry must be exactly 20 bytes, newline included; the 21st holds the terminating
        // null.
        char line[21];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " + trailer +
           " >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
    return pdf;
}

std::string pdfStream(const std::string& dictionary, const std::string& bytes) {
    return "<< " + dictionary + " /Length " + std::to_string(bytes.size()) + " >>\nstream\n" + bytes + "\nendstream";
}

std::string pdfOfImagePages(const std::vector<PdfImage>& pages, int widthPoints, int heightPoints) {
    const std::string w = std::to_string(widthPoints), h = std::to_string(heightPoints);
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (const PdfImage& page : pages) {
        // Each page takes three numbers in a row, for page, contents and image: 3, 4, 5, then 6,
        // 7, 8.
        const int first = int(objects.size()) + 1;
        kids += std::to_string(first) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h +
                          "] /Resources << /XObject << /Im " + std::to_string(first + 2) + " 0 R >> >> /Contents " +
                          std::to_string(first + 1) + " 0 R >>");
        objects.push_back(pdfStream("", "q " + w + " 0 0 " + h + " 0 0 cm /Im Do Q"));
        objects.push_back(pdfStream("/Type /XObject /Subtype /Image /Width " + std::to_string(page.width) +
                                        " /Height " + std::to_string(page.height) +
                                        " /ColorSpace /DeviceRGB /BitsPerComponent 8",
                                    page.rgb));
    }
    // The page tree's slot was reserved as object 2; its kids are known only now.
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    return pdfOf(objects);
}

}  // namespace files
