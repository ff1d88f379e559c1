// Every pixel is the coverage-weighted mix of shapes sampled on a regular sub-pixel grid, so
// edges stay crisp at 16 px and smooth at 256 px. Shapes live in a unit square, y down.
#include "icon.hpp"

#include "world_math.hpp"

#include <algorithm>
#include <cmath>

namespace icon {
namespace {

using world_data::Rgb;
using world_data::mix;

const Rgb kSkyTop{0.16f, 0.36f, 0.72f};
const Rgb kSkyHorizon{0.62f, 0.80f, 0.95f};
const Rgb kGroundNear{0.13f, 0.42f, 0.30f};
const Rgb kGroundFar{0.34f, 0.62f, 0.48f};
const Rgb kGridLine{0.72f, 0.90f, 0.80f};
const Rgb kFrame{0.10f, 0.16f, 0.30f};
const Rgb kPaper{0.98f, 0.97f, 0.93f};
const Rgb kPaperShade{0.80f, 0.80f, 0.76f};
const Rgb kInk{0.25f, 0.27f, 0.34f};
const Rgb kTitleBand{0.16f, 0.29f, 0.56f};
const Rgb kShadow{0.05f, 0.15f, 0.10f};

constexpr float kHorizon = 0.50f;  // y of the horizon inside the tile
constexpr float kMargin = 0.03f;   // empty border around the tile
constexpr float kCorner = 0.16f;   // radius of the tile's rounded corners
constexpr float kFrameWidth = 0.045f;

struct Colour {
    Rgb rgb;
    float alpha = 0;
};

struct Box {
    float x0, y0, x1, y1;
    bool contains(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// At small sizes an edge that falls between pixels turns into a blur: put edges on pixel
// boundaries there, and keep the frame at least a pixel wide.
float snap(float v, int size) { return size < 48 ? std::round(v * size) / size : v; }
Box snap(Box b, int size) { return {snap(b.x0, size), snap(b.y0, size), snap(b.x1, size), snap(b.y1, size)}; }

// Distance outside a rounded rectangle (negative inside).
float roundedBoxDistance(float x, float y, Box box, float radius) {
    float cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
    float hx = (box.x1 - box.x0) / 2 - radius, hy = (box.y1 - box.y0) / 2 - radius;
    float dx = std::max(std::fabs(x - cx) - hx, 0.0f), dy = std::max(std::fabs(y - cy) - hy, 0.0f);
    return std::sqrt(dx * dx + dy * dy) - radius;
}

// The ground seen in perspective: lines run toward a vanishing point on the horizon and
// cross lines crowd toward it. `lines` is the number of lines each way.
bool onGridLine(float x, float y, int lines, float width) {
    float depth = (y - kHorizon) / (1 - kHorizon);  // 0 at the horizon, 1 at the bottom
    if (depth <= 0) return false;
    float across = (x - 0.5f) / depth;              // constant along a line to the vanishing point
    float spacing = 1.6f / lines;
    float a = across / spacing + 0.5f;
    if (std::fabs(a - std::round(a)) * spacing * depth < width) return true;
    float distance = 1 / depth;                     // 1 at the bottom, growing toward the horizon
    float b = distance * 2.2f;
    return std::fabs(b - std::round(b)) / (2.2f * distance * distance) * (1 - kHorizon) < width && distance < 6;
}

struct Page {
    Box box;
    float shade;  // how much of the right edge is in shadow, as a share of the width
};

// A page facing the viewer: a paper rectangle, a title band and text lines when big enough.
Colour pageColour(const Page& page, float x, float y, bool detailed) {
    const Box& b = page.box;
    float u = (x - b.x0) / (b.x1 - b.x0), v = (y - b.y0) / (b.y1 - b.y0);
    if (u > 1 - page.shade) return {kPaperShade, 1};
    if (detailed) {
        if (v > 0.10f && v < 0.24f && u > 0.12f && u < 0.66f) return {kTitleBand, 1};
        for (int line = 0; line < 5; ++line) {
            float top = 0.36f + line * 0.12f;
            float end = line == 4 ? 0.55f : 0.84f;
            if (v > top && v < top + 0.05f && u > 0.12f && u < end) return {kInk, 1};
        }
    } else if (v > 0.14f && v < 0.34f && u > 0.16f && u < 0.70f) {
        return {kTitleBand, 1};
    }
    return {kPaper, 1};
}

Colour sample(float x, float y, int size) {
    const Box tile = snap(Box{kMargin, kMargin, 1 - kMargin, 1 - kMargin}, size);
    float edge = roundedBoxDistance(x, y, tile, kCorner);
    if (edge > 0) return {};
    if (edge > -std::max(kFrameWidth, 1.0f / size)) return {kFrame, 1};

    const bool detailed = size >= 48;
    // The front page stands left of centre, the far one right, as the documents stand in the world.
    const Page front{snap(Box{0.20f, 0.30f, 0.52f, 0.78f}, size), 0.12f};
    const Page back{snap(Box{0.58f, 0.36f, 0.78f, 0.64f}, size), 0.14f};
    for (const Page* page : {&front, &back})
        if (page->box.contains(x, y)) return pageColour(*page, x, y, detailed);
    // Their shadows fall to the lower right on the ground.
    const Box frontShadow{front.box.x0 + 0.05f, front.box.y1 - 0.02f, front.box.x1 + 0.08f, front.box.y1 + 0.05f};
    const Box backShadow{back.box.x0 + 0.03f, back.box.y1 - 0.01f, back.box.x1 + 0.05f, back.box.y1 + 0.03f};
    bool shadowed = frontShadow.contains(x, y) || backShadow.contains(x, y);

    if (y < kHorizon) {
        float t = (y - kMargin) / (kHorizon - kMargin);
        return {mix(kSkyTop, kSkyHorizon, t * t), 1};
    }
    float t = (y - kHorizon) / (1 - kHorizon);
    Rgb ground = mix(kGroundFar, kGroundNear, std::sqrt(t));
    int lines = detailed ? 7 : 3;
    float width = detailed ? 0.008f : 0.022f;
    if (onGridLine(x, y, lines, width)) ground = mix(ground, kGridLine, 0.7f);
    if (shadowed) ground = mix(ground, kShadow, 0.55f);
    return {ground, 1};
}

uint8_t toByte(float v) { return static_cast<uint8_t>(world_data::clamp01(v) * 255.0f + 0.5f); }

}  // namespace

RgbaImage makeIcon(int size) {
    RgbaImage image(size, size);
    // Enough samples that a shape's edge gets a smooth coverage value at every size.
    const int grid = size <= 32 ? 8 : 4;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            float r = 0, g = 0, b = 0, coverage = 0;
            for (int sy = 0; sy < grid; ++sy)
                for (int sx = 0; sx < grid; ++sx) {
                    float x = (px + (sx + 0.5f) / grid) / size, y = (py + (sy + 0.5f) / grid) / size;
                    Colour c = sample(x, y, size);
                    r += c.rgb.r * c.alpha;
                    g += c.rgb.g * c.alpha;
                    b += c.rgb.b * c.alpha;
                    coverage += c.alpha;
                }
            uint8_t* p = &image.rgba[(static_cast<size_t>(py) * size + px) * 4];
            float alpha = coverage / (grid * grid);
            if (coverage > 0) {
                p[0] = toByte(r / coverage);
                p[1] = toByte(g / coverage);
                p[2] = toByte(b / coverage);
            }
            p[3] = toByte(alpha);
        }
    return image;
}

}  // namespace icon
