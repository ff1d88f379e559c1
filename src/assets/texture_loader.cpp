#include "assets/texture_loader.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "assets/document_page.h"
#include "assets/file_decode.h"
#include "assets/image_decode.h"
#include "assets/mipmap_build.h"

namespace {

// The whole path in quotes, then the path the decoder was given (the same:
// the loader's names are never cut), then what went wrong in its words.
std::string loadFailureReport(const char* path, const DecodedPixels& pixels) {
    std::string report;
    if (pixels.conversionFailed) {
        report = "LoadTexture: Couldn't convert texture!\n";
    } else {
        report = std::string("LoadTexture: Error Loading file \"") + path + "\"!\n" + path + "\n";
        report += pixels.reportLines.empty() ? decodeFailureLine(pixels.failure) : pixels.reportLines;
    }
    return report;
}

}  // namespace

// Written whole in one call under a lock, so that reports of decodes on
// other threads never interleave with it.
void writeLoadReport(const std::string& report) {
    static std::mutex reporting;
    std::lock_guard<std::mutex> lock(reporting);
    std::fwrite(report.data(), 1, report.size(), stdout);
    std::fflush(stdout);
}

DecodedTexture decodeTextureChain(const char* path, int sideLimit, JpegDecoding jpegDecoding, int page,
                                  std::string* failureReport) {
    DecodedTexture decoded;
    // Text files and files no decoder draws get pages of their own.
    DocumentPage drawnPage = renderDocumentPage(path, sideLimit);
    if (drawnPage.drawn) {
        decoded.decoded = true;
        decoded.image = drawnPage.image;
        decoded.chain =
            buildMipmapChain(std::move(drawnPage.texture.scaled), drawnPage.texture.width, drawnPage.texture.height);
        decoded.chain.imageWidth = drawnPage.image.width;
        decoded.chain.imageHeight = drawnPage.image.height;
        return decoded;
    }
    DecodeLimits limits;
    limits.sideLimit = sideLimit;
    limits.reducedJpeg = jpegDecoding == JpegDecoding::Reduced;
    limits.page = page;
    DecodedPixels pixels = decodeFile(path, limits);
    if (!pixels.decoded()) {
        std::string report = loadFailureReport(path, pixels);
        if (failureReport)
            *failureReport = std::move(report);
        else
            writeLoadReport(report);
        return decoded;
    }
    decoded.decoded = true;
    decoded.image = ImageSize{pixels.imageWidth, pixels.imageHeight, pixels.pageCount};
    decoded.chain = buildMipmapChain(std::move(pixels.rgb), pixels.width, pixels.height);
    decoded.chain.imageWidth = pixels.imageWidth;
    decoded.chain.imageHeight = pixels.imageHeight;
    decoded.chain.pageCount = pixels.pageCount;
    return decoded;
}

int textureSideLimit() {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    return largest > 0 ? std::min(int(largest), kTextureSideLimit) : kTextureSideLimit;
}

GLuint decodeTextureFile(const char* path, ImageSize* size, int sideLimit, JpegDecoding jpegDecoding, int page) {
    const DecodedTexture decoded =
        decodeTextureChain(path, std::min(sideLimit, textureSideLimit()), jpegDecoding, page);
    if (!decoded.decoded) return kTextureLoadFailed;
    if (size) *size = decoded.image;
    return decoded.chain.upload();
}

// The sky and the ground are loaded once each, so nothing is kept for them;
// documents share their file's texture instead (texture_registry.h).
GLuint loadTextureFile(const char* path) { return decodeTextureFile(path); }

GLuint bindNewLoaderTexture() {
    GLuint name;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Environment state, not texture state: every textured drawing relies on
    // modulate, so colours tint the images.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    return name;
}
