// Flagstone paving on a torus: the stone cells, their jitter and every noise wrap at the image
// edges, so the picture repeats without a visible join in either direction.
#include "world_data.hpp"

#include <array>

namespace world_data {
namespace {

constexpr int kStonesPerSide = 6;
constexpr uint32_t kStoneSeed = 0x0f1a95e5U;

struct StoneHit {
    int cellX = 0, cellY = 0;
    float edgeDistance = 1e9f;  // to the nearest border with another stone, in cell units
    float centreDistance = 1e9f;
};

struct StoneField {
    Vec2 jitter[kStonesPerSide][kStonesPerSide];

    StoneField() {
        for (int y = 0; y < kStonesPerSide; ++y)
            for (int x = 0; x < kStonesPerSide; ++x)
                jitter[y][x] = {0.22f + 0.56f * hashUnit(x, y, 1, kStoneSeed), 0.22f + 0.56f * hashUnit(x, y, 2, kStoneSeed)};
    }

    Vec2 centre(int cellX, int cellY) const {
        Vec2 j = jitter[wrapIndex(cellY, kStonesPerSide)][wrapIndex(cellX, kStonesPerSide)];
        return {cellX + j.x, cellY + j.y};
    }

    // Voronoi cell of p and its exact distance to the cell border (distance to the bisectors).
    // Centres stay inside their own cell, so the nearest is always among the 3x3 around p.
    StoneHit find(float px, float py) const {
        int baseX = floorToInt(px), baseY = floorToInt(py);
        StoneHit hit;
        Vec2 nearest{};
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                Vec2 c = centre(baseX + dx, baseY + dy);
                float d = std::sqrt((c.x - px) * (c.x - px) + (c.y - py) * (c.y - py));
                if (d < hit.centreDistance) {
                    hit.centreDistance = d;
                    hit.cellX = baseX + dx;
                    hit.cellY = baseY + dy;
                    nearest = c;
                }
            }
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                int cx = hit.cellX + dx, cy = hit.cellY + dy;
                if (cx == hit.cellX && cy == hit.cellY) continue;
                Vec2 c = centre(cx, cy);
                float nx = c.x - nearest.x, ny = c.y - nearest.y;
                float len = std::sqrt(nx * nx + ny * ny);
                float along = ((px - (c.x + nearest.x) * 0.5f) * nx + (py - (c.y + nearest.y) * 0.5f) * ny) / len;
                if (-along < hit.edgeDistance) hit.edgeDistance = -along;
            }
        return hit;
    }
};

const std::array<Rgb, 4> kStoneTones = {{
    {0.64f, 0.61f, 0.56f},  // warm grey
    {0.71f, 0.63f, 0.50f},  // sandstone
    {0.55f, 0.56f, 0.57f},  // slate
    {0.61f, 0.52f, 0.43f},  // brown
}};

Rgb groundColour(const StoneField& stones, float u, float v) {
    const float px = u * kStonesPerSide, py = v * kStonesPerSide;
    StoneHit hit = stones.find(px, py);
    int wx = wrapIndex(hit.cellX, kStonesPerSide), wy = wrapIndex(hit.cellY, kStonesPerSide);

    Rgb stone = kStoneTones[hashCell(wx, wy, 3, kStoneSeed) % kStoneTones.size()];
    stone = stone * (0.80f + 0.32f * hashUnit(wx, wy, 4, kStoneSeed));

    // Noise periods are multiples of the tile so everything wraps.
    float mottle = fbm2(u * 8, v * 8, 0x3e11U, 3, 8);
    float grain = valueNoise2(u * 128, v * 128, 0x77aaU, 128);
    float fleck = valueNoise2(u * 64, v * 64, 0x1234U, 64);
    stone = stone * (0.86f + 0.24f * mottle + 0.10f * (grain - 0.5f) + 0.08f * (fleck - 0.5f));

    // Worn, slightly raised stones: darker toward their rims.
    float rim = smoothstep(0.035f, 0.16f, hit.edgeDistance);
    stone = stone * (0.72f + 0.28f * rim);

    float moss = smoothstep(0.45f, 0.70f, fbm2(u * 16, v * 16, 0x90a1U, 3, 16));
    Rgb mortar = mix(Rgb{0.27f, 0.26f, 0.23f}, Rgb{0.26f, 0.33f, 0.18f}, moss);
    mortar = mortar * (0.85f + 0.3f * grain);
    float inStone = smoothstep(0.022f, 0.040f, hit.edgeDistance);
    return mix(mortar, stone, inStone);
}

}  // namespace

Image makeGround(int size) {
    Image image(size, size);
    const StoneField stones;
    for (int row = 0; row < size; ++row)
        for (int column = 0; column < size; ++column)
            image.set(column, row, groundColour(stones, (column + 0.5f) / size, (row + 0.5f) / size));
    return image;
}

}  // namespace world_data
