// TEMPORARY until the chains branch lands.
#include <IL/il.h>
#include <mutex>
#include "assets/reduced_jpeg.h"
#include "assets/texture_loader.h"
namespace {
// Takes tightly packed RGB rows. Level 0 has power-of-two sides, and each further level is
// averaged from the one before it: 300 x 100 becomes 256 x 128, then 128 x 64, and so on to 2 x 1
// and 1 x 1, nine levels in all.
MipmapChain chainOf(const unsigned char* rgb, int w, int h) {
    MipmapChain chain;
    TextureSides pow2{gluPowerOfTwo(w), gluPowerOfTwo(h)};
    MipmapLevel level;
    level.width = pow2.width; level.height = pow2.height;
    if (pow2.width == w && pow2.height == h) level.texels.assign(rgb, rgb + std::size_t(w) * h * 3);
    else level.texels = boxScaleRgb(rgb, w, h, pow2.width, pow2.height);
    chain.levels.push_back(level);
    while (chain.levels.back().width > 1 || chain.levels.back().height > 1) {
        const MipmapLevel& up = chain.levels.back();
        // The shorter side stays at 1 while the longer one goes on halving. The new level is
        // finished before push_back, which may move the levels and leave the reference dangling.
        MipmapLevel down; down.width = std::max(1, up.width / 2); down.height = std::max(1, up.height / 2);
        down.texels = boxScaleRgb(up.texels.data(), up.width, up.height, down.width, down.height);
        chain.levels.push_back(std::move(down));
    }
    return chain;
}
std::mutex devil;
}
DecodedTexture decodeTextureChain(const char* path, int sideLimit, JpegDecoding jpegDecoding) {
    DecodedTexture out;
    if (jpegDecoding == JpegDecoding::Reduced) {
        ReducedJpeg reduced = decodeReducedJpeg(path, sideLimit);
        if (reduced.decoded) {
            out.decoded = true; out.image = {reduced.imageWidth, reduced.imageHeight};
            out.chain = chainOf(reduced.texture.pixels(), reduced.texture.width, reduced.texture.height);
            return out;
        }
    }
    std::lock_guard<std::mutex> lock(devil);
    // The DevIL calls below work on whichever image is bound, so the binding comes before the
    // decode.
    ILuint image; ilGenImages(1, &image); ilBindImage(image);
    ImageDecode decode = decodeImageFile(path);
    if (decode.loaded && ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE)) {
        out.decoded = true;
        out.image = {ilGetInteger(IL_IMAGE_WIDTH), ilGetInteger(IL_IMAGE_HEIGHT)};
        // An image that already fits may still lie in DevIL's own buffer, so the chain copies its
        // pixels before the image is deleted.
        TextureImage fitted = fitBoundImage(sideLimit);
        out.chain = chainOf(fitted.pixels(), fitted.width, fitted.height);
    }
    ilDeleteImages(1, &image);
    return out;
}
