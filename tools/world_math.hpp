// Small vector, colour, hash-noise and PRNG helpers shared by the world-data generators.
// Everything is a pure function of its inputs (no global state), so generated files are reproducible.
#pragma once

#include <cmath>
#include <cstdint>

namespace world_data {

struct Vec2 {
    float x = 0, y = 0;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float k) const { return {x * k, y * k, z * k}; }
    float dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 cross(Vec3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float length() const { return std::sqrt(dot(*this)); }
    Vec3 normalized() const {
        float len = length();
        return len > 0 ? *this * (1.0f / len) : *this;
    }
};

struct Rgb {
    float r = 0, g = 0, b = 0;

    Rgb operator+(Rgb o) const { return {r + o.r, g + o.g, b + o.b}; }
    Rgb operator*(float k) const { return {r * k, g * k, b * k}; }
    Rgb operator*(Rgb o) const { return {r * o.r, g * o.g, b * o.b}; }
};

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float mix(float a, float b, float t) { return a + (b - a) * t; }
inline Rgb mix(Rgb a, Rgb b, float t) { return a + (b + a * -1.0f) * t; }
inline float smoothstep(float edge0, float edge1, float v) {
    float t = clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// Integer hash (unsigned arithmetic only: signed overflow would be undefined).
inline uint32_t hash32(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

inline uint32_t hashCell(int x, int y, int z, uint32_t seed) {
    return hash32(seed ^ static_cast<uint32_t>(x) * 0x8da6b343U ^ static_cast<uint32_t>(y) * 0xd8163841U ^
                  static_cast<uint32_t>(z) * 0xcb1ab31fU);
}

// Uniform in [0, 1).
inline float hashUnit(int x, int y, int z, uint32_t seed) {
    return static_cast<float>(hashCell(x, y, z, seed) >> 8) * (1.0f / 16777216.0f);
}

inline float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// Truncation with a fix-up: much cheaper than std::floor on baseline x86-64, and noise calls it a lot.
inline int floorToInt(float v) {
    int i = static_cast<int>(v);
    return v < static_cast<float>(i) ? i - 1 : i;
}

// Wraps lattice indices with `period` (> 0) so the noise tiles; period 0 means no wrap.
inline int wrapIndex(int i, int period) {
    if (period <= 0) return i;
    int m = i % period;
    return m < 0 ? m + period : m;
}

// Value noise in [0, 1], smooth (C2) everywhere.
inline float valueNoise2(float x, float y, uint32_t seed, int period = 0) {
    int ix = floorToInt(x), iy = floorToInt(y);
    float fx = fade(x - ix), fy = fade(y - iy);
    int x0 = wrapIndex(ix, period), x1 = wrapIndex(ix + 1, period);
    int y0 = wrapIndex(iy, period), y1 = wrapIndex(iy + 1, period);
    return mix(mix(hashUnit(x0, y0, 0, seed), hashUnit(x1, y0, 0, seed), fx),
               mix(hashUnit(x0, y1, 0, seed), hashUnit(x1, y1, 0, seed), fx), fy);
}

// Fractal sum normalised to [0, 1]. With a period, each octave doubles it so the sum still tiles.
inline float fbm2(float x, float y, uint32_t seed, int octaves, int period = 0) {
    float sum = 0, amplitude = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * valueNoise2(x, y, seed + static_cast<uint32_t>(i) * 101U, period);
        norm += amplitude;
        x *= 2;
        y *= 2;
        period *= 2;
        amplitude *= 0.5f;
    }
    return sum / norm;
}

// Small deterministic PRNG (splitmix64) for layout choices.
struct Prng {
    uint64_t state;

    uint64_t next() {
        uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    float unit() { return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f); }
    int range(int lo, int hi) { return lo + static_cast<int>(unit() * static_cast<float>(hi - lo + 1)); }
};

}  // namespace world_data
