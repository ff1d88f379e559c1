#include "assets/texture_loader.h"

#include <GL/glu.h>
#include <IL/il.h>

#include <cstdio>
#include <algorithm>
#include <vector>

#include "assets/image_decode.h"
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

}  // namespace

// Outside the header: the loader's upload on its own, which only the loader
// and the benchmarks (bench/library_internals.h) call.
GLuint createMipmappedTexture(int components, int width, int height, GLenum format, const void* pixels);

GLuint decodeTextureFile(const char* path, ImageSize* size, int sideLimit, JpegDecoding jpegDecoding) {
    if (jpegDecoding == JpegDecoding::Reduced) {
        ReducedJpeg reduced = decodeReducedJpeg(path, std::min(sideLimit, textureSideLimit()));
        if (reduced.decoded) {
            if (size) *size = ImageSize{reduced.imageWidth, reduced.imageHeight};
            return createMipmappedTexture(3, reduced.texture.width, reduced.texture.height, GL_RGB,
                                          reduced.texture.pixels());
        }
        // Anything else, a broken photo too, is DevIL's, which reports it as ever.
    }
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
        return kTextureLoadFailed;
    }
    if (!ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE)) {
        std::printf("LoadTexture: Couldn't convert texture!\n");
        std::fflush(stdout);
        ilDeleteImages(1, &image);
        return kTextureLoadFailed;
    }

    if (size) *size = ImageSize{ilGetInteger(IL_IMAGE_WIDTH), ilGetInteger(IL_IMAGE_HEIGHT)};
    // The first row of DevIL's data becomes texture row t = 0. A scaled copy
    // is all GLU needs, so DevIL's is let go first.
    TextureImage fitted = fitBoundImage(std::min(sideLimit, textureSideLimit()));
    if (!fitted.scaled.empty()) ilDeleteImages(1, &image);
    GLuint name = createMipmappedTexture(3, fitted.width, fitted.height, GL_RGB, fitted.pixels());
    if (fitted.scaled.empty()) ilDeleteImages(1, &image);
    return name;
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

GLuint createMipmappedTexture(int components, int width, int height, GLenum format, const void* pixels) {
    GLuint name = bindNewLoaderTexture();
    // Sides that are not powers of two are rescaled here.
    gluBuild2DMipmaps(GL_TEXTURE_2D, components, width, height, format, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}
