#include "assets/image_decode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<unsigned char> greys(const std::vector<int>& values) {
    std::vector<unsigned char> pixels;
    for (int v : values) pixels.insert(pixels.end(), 3, static_cast<unsigned char>(v));
    return pixels;
}

}  // namespace

// Each new pixel is the mean of the source area it covers, whole pixels or parts of them.
TEST(BoxScale, EveryNewPixelIsTheMeanOfTheAreaItCovers) {
    struct ScaleCase {
        const char* what;
        int width, height;
        std::vector<int> source;  // grey levels, row by row
        int newWidth, newHeight;
        std::vector<int> expected;
    };
    const ScaleCase cases[] = {
        {"halved", 4, 2, {0, 100, 200, 40, 100, 0, 60, 100}, 2, 1, {50, 100}},
        {"a third and a half", 3, 1, {0, 90, 180}, 2, 1, {30, 150}},
        {"to one pixel", 5, 1, {10, 20, 30, 40, 50}, 1, 1, {30}},
        {"unchanged", 2, 2, {1, 2, 3, 4}, 2, 2, {1, 2, 3, 4}},
        {"rows only", 1, 4, {0, 0, 255, 255}, 1, 2, {0, 255}},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> scaled =
            boxScaleRgb(greys(c.source).data(), c.width, c.height, c.newWidth, c.newHeight);
        EXPECT_EQ(scaled, greys(c.expected));
    }
}

TEST(BoxScale, AFlatColourStaysExactlyThatColour) {
    std::vector<unsigned char> pixels;
    for (int i = 0; i < 7 * 5; ++i) pixels.insert(pixels.end(), {40, 120, 200});
    std::vector<unsigned char> scaled = boxScaleRgb(pixels.data(), 7, 5, 3, 2);
    ASSERT_EQ(scaled.size(), 3u * 2 * 3);
    for (size_t i = 0; i < scaled.size(); i += 3)
        EXPECT_EQ(std::vector<int>(scaled.begin() + i, scaled.begin() + i + 3), (std::vector<int>{40, 120, 200}))
            << "pixel " << i / 3;
}
