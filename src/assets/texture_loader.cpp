#include "assets/texture_loader.h"

#include <IL/il.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "assets/document_page.h"
#include "assets/image_decode.h"
#include "assets/mipmap_build.h"
#include "assets/reduced_jpeg.h"

namespace {

const char* devilErrorLine(ILenum error) {
    switch (error) {
        case IL_INVALID_ENUM:
            return "--Invalid Enum!\n";
        case IL_FORMAT_NOT_SUPPORTED:
            return "--Unsupported Format!\n";
        case IL_INVALID_VALUE:
            return "--Invalid Value passed!\n";
        case IL_INVALID_FILE_HEADER:
            return "--Invalid file header!\n";
        case IL_COULD_NOT_OPEN_FILE:
            return "--Could not open file!\n";
        case IL_INVALID_EXTENSION:
            return "--Invalid extension!\n";
        case IL_LIB_JPEG_ERROR:
            return "--JPEG library error!\n";
        default:
            return "--Uncategorized error\n";
    }
}

// The whole path in quotes, then the (possibly cut) path DevIL was given,
// then the loader's own refusals, if any, and one line per error DevIL recorded.
void reportLoadFailure(const char* path, const char* passedPath, const std::vector<ILenum>& refusals) {
    std::printf("LoadTexture: Error Loading file \"%s\"!\n", path);
    std::printf("%s\n", passedPath);
    for (ILenum refusal : refusals) std::fputs(devilErrorLine(refusal), stdout);
    for (ILenum error = ilGetError(); error != IL_NO_ERROR; error = ilGetError())
        std::fputs(devilErrorLine(error), stdout);
    std::fflush(stdout);
}

// Errors left over from an earlier call must not be reported for this one.
void discardDevilErrors() {
    while (ilGetError() != IL_NO_ERROR) {
    }
}

// DevIL's part of a decode, under its mutex from the first call to the
// last: its image is copied or scaled before it is let go.
bool decodeWithDevil(const char* path, int sideLimit, DecodedTexture& decoded, TextureImage& fitted) {
    std::lock_guard<std::mutex> devil(devilMutex());
    // This DevIL takes narrow file names, so the path is passed whole: a
    // user's file deep in a folder tree must load as a short name does.
    const char* passedPath = path;

    discardDevilErrors();
    ILuint image;
    ilGenImages(1, &image);
    ilBindImage(image);
    ImageDecode decode = decodeImageFile(passedPath);
    if (!decode.loaded) {
        reportLoadFailure(path, passedPath, decode.refusals);
        ilDeleteImages(1, &image);
        return false;
    }
    if (!ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE)) {
        std::printf("LoadTexture: Couldn't convert texture!\n");
        std::fflush(stdout);
        ilDeleteImages(1, &image);
        return false;
    }
    decoded.image = ImageSize{ilGetInteger(IL_IMAGE_WIDTH), ilGetInteger(IL_IMAGE_HEIGHT)};
    // The first row of DevIL's data becomes texture row t = 0.
    fitted = fitBoundImage(sideLimit);
    if (fitted.scaled.empty())
        fitted.scaled.assign(fitted.devilPixels, fitted.devilPixels + std::size_t(fitted.width) * fitted.height * 3);
    fitted.devilPixels = nullptr;
    ilDeleteImages(1, &image);
    return true;
}

DecodedTexture finished(ImageSize image, TextureImage texture) {
    DecodedTexture decoded;
    decoded.decoded = true;
    decoded.image = image;
    decoded.chain = buildMipmapChain(std::move(texture.scaled), texture.width, texture.height);
    decoded.chain.imageWidth = image.width;
    decoded.chain.imageHeight = image.height;
    return decoded;
}

}  // namespace

DecodedTexture decodeTextureChain(const char* path, int sideLimit, JpegDecoding jpegDecoding) {
    // Text files and files no decoder draws get pages of their own.
    DocumentPage page = renderDocumentPage(path, sideLimit);
    if (page.drawn) return finished(page.image, std::move(page.texture));
    if (jpegDecoding == JpegDecoding::Reduced) {
        ReducedJpeg reduced = decodeReducedJpeg(path, sideLimit);
        if (reduced.decoded)
            return finished(ImageSize{reduced.imageWidth, reduced.imageHeight}, std::move(reduced.texture));
        // Anything else, a broken photo too, is DevIL's, which reports it as ever.
    }
    DecodedTexture decoded;
    TextureImage fitted;
    if (!decodeWithDevil(path, sideLimit, decoded, fitted)) return decoded;
    return finished(decoded.image, std::move(fitted));
}

GLuint decodeTextureFile(const char* path, ImageSize* size, int sideLimit, JpegDecoding jpegDecoding) {
    const DecodedTexture decoded = decodeTextureChain(path, std::min(sideLimit, textureSideLimit()), jpegDecoding);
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
