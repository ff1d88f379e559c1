// A page of text-like marks under a title band. The band hugs the top-left so the page is
// plainly asymmetric: mirrored or upside-down drawing is easy to spot (and to test).
#include "world_data.hpp"

namespace world_data {
namespace {

const Rgb kPaper{0.965f, 0.955f, 0.915f};
const Rgb kInk{0.22f, 0.22f, 0.26f};
const Rgb kTitleBand{0.16f, 0.29f, 0.56f};
const Rgb kTitleInk{0.95f, 0.96f, 0.98f};

struct Page {
    Image& image;
    float scale;  // layout is in units of a 256-pixel page

    void fill(float x0, float y0, float x1, float y1, Rgb colour) {
        int ax = static_cast<int>(x0 * scale), ay = static_cast<int>(y0 * scale);
        int bx = static_cast<int>(x1 * scale), by = static_cast<int>(y1 * scale);
        for (int y = ay; y < by && y < image.height; ++y)
            for (int x = ax; x < bx && x < image.width; ++x) image.set(x, y, colour);
    }

    // Word-like marks from x0 up to at most x1; returns where the line ended.
    float wordLine(float x0, float x1, float y, float height, Rgb colour, Prng& prng) {
        float x = x0;
        while (true) {
            float word = 5.0f + 20.0f * prng.unit() * prng.unit() + 3.0f * prng.unit();
            if (x + word > x1) break;
            fill(x, y, x + word, y + height, colour);
            x += word + 4.0f;
        }
        return x;
    }
};

}  // namespace

Image makeDocument(int size) {
    Image image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float fibre = valueNoise2(x * 0.15f, y * 0.15f, 0xd0cU);
            image.set(x, y, kPaper * (0.985f + 0.03f * fibre));
        }
    Page page{image, size / 256.0f};
    Prng prng{0x0123456789abcdefULL};

    const float left = 18, right = 238;
    page.fill(0, 0, 256, 1.5f, Rgb{0.70f, 0.70f, 0.68f});
    page.fill(0, 254.5f, 256, 256, Rgb{0.70f, 0.70f, 0.68f});
    page.fill(0, 0, 1.5f, 256, Rgb{0.70f, 0.70f, 0.68f});
    page.fill(254.5f, 0, 256, 256, Rgb{0.70f, 0.70f, 0.68f});

    page.fill(left, 14, 168, 42, kTitleBand);
    page.wordLine(left + 8, 150, 23, 10, kTitleInk, prng);
    page.wordLine(left, 118, 49, 4, Rgb{0.45f, 0.45f, 0.50f}, prng);
    page.fill(left, 60, right, 61, Rgb{0.55f, 0.55f, 0.58f});

    // A figure beside the second paragraph, text wrapping on its left.
    const float figureTop = 122, figureBottom = 172, figureLeft = 166;
    page.fill(figureLeft, figureTop, right, figureBottom, Rgb{0.78f, 0.82f, 0.86f});
    page.fill(figureLeft + 8, figureTop + 30, figureLeft + 22, figureBottom - 8, Rgb{0.40f, 0.52f, 0.70f});
    page.fill(figureLeft + 28, figureTop + 18, figureLeft + 42, figureBottom - 8, Rgb{0.40f, 0.52f, 0.70f});
    page.fill(figureLeft + 48, figureTop + 24, figureLeft + 62, figureBottom - 8, Rgb{0.40f, 0.52f, 0.70f});

    float y = 70;
    while (y < 232) {
        int lines = prng.range(3, 6);
        for (int line = 0; line < lines && y < 232; ++line, y += 10) {
            bool besideFigure = y + 4 > figureTop - 4 && y < figureBottom + 4;
            float lineRight = besideFigure ? figureLeft - 8 : right;
            float start = line == 0 ? left + 10 : left;
            if (line == lines - 1) lineRight = start + (lineRight - start) * (0.35f + 0.4f * prng.unit());
            page.wordLine(start, lineRight, y, 4, kInk, prng);
        }
        y += 6;
    }
    page.fill(224, 242, 238, 246, Rgb{0.45f, 0.45f, 0.50f});
    return image;
}

}  // namespace world_data
