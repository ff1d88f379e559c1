// A driver whose textures are smaller than the program's own limit: this
// binary's glGetIntegerv answers GL_MAX_TEXTURE_SIZE with 2048 for every
// caller linked into it and forwards everything else to the driver.
#include <GL/gl.h>
#include <IL/il.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "assets/image_decode.h"
#include "assets/texture_loader.h"
#include "flat_images.h"
#include "gl_test.h"
#include "run_folder.h"

namespace {

constexpr GLint kDriverLimit = 2048;

using GetIntegerv = void (*)(GLenum, GLint*);

GetIntegerv realGetIntegerv() {
    static GetIntegerv real = reinterpret_cast<GetIntegerv>(dlsym(RTLD_NEXT, "glGetIntegerv"));
    if (!real) {
        std::fprintf(stderr, "driver_texture_limit_test: the driver's glGetIntegerv not found\n");
        std::abort();
    }
    return real;
}

}  // namespace

extern "C" void glGetIntegerv(GLenum name, GLint* values) {
    if (name == GL_MAX_TEXTURE_SIZE) {
        *values = kDriverLimit;
        return;
    }
    realGetIntegerv()(name, values);
}

namespace {

struct DriverTextureLimitTest : GlTest {
    RunFolder folder;

    static void SetUpTestSuite() { ilInit(); }
};

// A photo larger than both limits is fitted to the smaller one, the driver's.
TEST_F(DriverTextureLimitTest, TexturesStayWithinTheDriversLimitWhenItIsTheSmaller) {
    EXPECT_EQ(textureSideLimit(), kDriverLimit);
    std::filesystem::copy_file(files::flatJpeg(4200, 3100), "photo.jpg");
    GLuint texture = loadTextureFile("photo.jpg");
    ASSERT_NE(texture, kTextureLoadFailed);
    GLint width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(width, kDriverLimit);
    EXPECT_EQ(height, kDriverLimit / 2);
    glDeleteTextures(1, &texture);
}

}  // namespace
